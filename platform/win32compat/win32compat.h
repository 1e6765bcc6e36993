/* The Win32 calls the plug-in and the runner make, served by POSIX on non-Windows builds.
 * Include it in place of <windows.h> where _WIN32 is not defined:
 *
 *   #ifdef _WIN32
 *   #include <windows.h>
 *   #else
 *   #include "platform/win32compat/win32compat.h"
 *   #endif
 *
 * Numeric values and error codes are Windows' own. A named pipe "\\.\pipe\NAME" is a Unix-domain
 * SOCK_SEQPACKET socket in a per-user folder (see win32compat_pipe_directory); a named mutex is a
 * lock file in the same folder; registered window messages come from one process-wide table;
 * window calls go to the window backend the runner installs. The library is shared, so the runner
 * and every plug-in see one table, one backend and one set of handles. */
#ifndef PLATFORM_WIN32COMPAT_WIN32COMPAT_H
#define PLATFORM_WIN32COMPAT_WIN32COMPAT_H

#ifdef _WIN32
#error "win32compat is for non-Windows builds; include <windows.h> on Windows"
#endif

#include <stddef.h>
#include <stdint.h>

#define WIN32COMPAT_API __attribute__((visibility("default")))
#define WINAPI

#ifdef __cplusplus
extern "C" {
#endif

/* ---- types ---- */
typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef unsigned int UINT;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef void* HANDLE;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef DWORD* LPDWORD;
typedef ULONG* PULONG;
typedef wchar_t WCHAR;
typedef const wchar_t* LPCWSTR;
typedef wchar_t* LPWSTR;
typedef struct HWND__* HWND;

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef struct _OVERLAPPED {
  ULONG_PTR Internal;     /* STATUS_PENDING while the operation runs */
  ULONG_PTR InternalHigh; /* bytes transferred */
  union {
    struct {
      DWORD Offset;
      DWORD OffsetHigh;
    };
    PVOID Pointer;
  };
  HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

/* ---- constants ---- */
#define TRUE 1
#define FALSE 0
#define INFINITE 0xFFFFFFFFu
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define STATUS_PENDING 0x00000103u

#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_NOT_SUPPORTED 50u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_BROKEN_PIPE 109u
#define ERROR_SEM_TIMEOUT 121u
#define ERROR_ALREADY_EXISTS 183u
#define ERROR_FILENAME_EXCED_RANGE 206u
#define ERROR_BAD_PIPE 230u
#define ERROR_PIPE_BUSY 231u
#define ERROR_NO_DATA 232u
#define ERROR_PIPE_NOT_CONNECTED 233u
#define ERROR_MORE_DATA 234u
#define ERROR_OPERATION_ABORTED 995u
#define ERROR_IO_INCOMPLETE 996u
#define ERROR_IO_PENDING 997u
#define ERROR_NOT_FOUND 1168u
#define ERROR_INVALID_WINDOW_HANDLE 1400u
#define ERROR_TIMEOUT 1460u

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define SYNCHRONIZE 0x00100000u
#define MUTEX_ALL_ACCESS 0x001F0001u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define SECURITY_ANONYMOUS 0x00000000u
#define SECURITY_IDENTIFICATION 0x00010000u
#define SECURITY_IMPERSONATION 0x00020000u
#define SECURITY_DELEGATION 0x00030000u
#define SECURITY_SQOS_PRESENT 0x00100000u

#define PIPE_READMODE_BYTE 0x00000000u
#define PIPE_READMODE_MESSAGE 0x00000002u
#define PIPE_WAIT 0x00000000u
#define PIPE_NOWAIT 0x00000001u

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

#define WM_NULL 0x0000u
#define WM_DESTROY 0x0002u
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_CLOSE 0x0010u
#define WM_SHOWWINDOW 0x0018u
#define WM_USER 0x0400u
#define HWND_BROADCAST ((HWND)(uintptr_t)0xffff)
#define ASFW_ANY ((DWORD)-1)

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11

/* ---- errors ---- */
WIN32COMPAT_API DWORD WINAPI GetLastError(void);
WIN32COMPAT_API void WINAPI SetLastError(DWORD error);

/* ---- handles ---- */
WIN32COMPAT_API BOOL WINAPI CloseHandle(HANDLE handle);

/* ---- named pipes (client end) ----
 * CreateFileW opens "\\.\pipe\NAME" only (OPEN_EXISTING); anything else fails with
 * ERROR_NOT_SUPPORTED. A missing server gives ERROR_FILE_NOT_FOUND, a server whose queue is full
 * ERROR_PIPE_BUSY, a pipe folder that is not the user's own with mode 0700 ERROR_ACCESS_DENIED.
 * With FILE_FLAG_OVERLAPPED, ReadFile and WriteFile take an OVERLAPPED with an event and may answer
 * ERROR_IO_PENDING; WaitForSingleObject on that event polls the socket, CancelIoEx ends the
 * operation with ERROR_OPERATION_ABORTED and GetOverlappedResult gives its outcome.
 * In message read mode a message longer than the buffer gives ERROR_MORE_DATA with the buffer
 * filled; the rest is kept for the next read. A read that finds zero bytes (on a SEQPACKET socket
 * also the sign that the peer closed) fails with ERROR_BROKEN_PIPE. */
WIN32COMPAT_API HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD desired_access, DWORD share_mode,
                                          LPSECURITY_ATTRIBUTES security, DWORD creation_disposition,
                                          DWORD flags_and_attributes, HANDLE template_file);
WIN32COMPAT_API BOOL WINAPI SetNamedPipeHandleState(HANDLE pipe, LPDWORD mode, LPDWORD max_collection_count,
                                                    LPDWORD collect_data_timeout);
WIN32COMPAT_API BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD bytes_to_read, LPDWORD bytes_read,
                                     LPOVERLAPPED overlapped);
WIN32COMPAT_API BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes_to_write, LPDWORD bytes_written,
                                      LPOVERLAPPED overlapped);
WIN32COMPAT_API BOOL WINAPI GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD bytes_transferred,
                                                BOOL wait);
WIN32COMPAT_API BOOL WINAPI CancelIoEx(HANDLE file, LPOVERLAPPED overlapped);
/* The process id of the server end (SO_PEERCRED). */
WIN32COMPAT_API BOOL WINAPI GetNamedPipeServerProcessId(HANDLE pipe, PULONG server_process_id);

/* ---- events (for overlapped I/O) ---- */
WIN32COMPAT_API HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES security, BOOL manual_reset, BOOL initial_state,
                                           LPCWSTR name);
WIN32COMPAT_API BOOL WINAPI SetEvent(HANDLE event);
WIN32COMPAT_API BOOL WINAPI ResetEvent(HANDLE event);
WIN32COMPAT_API DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds);

/* ---- named mutexes ----
 * "Local\NAME" (or "Global\NAME" or "NAME") is a lock file in the pipe folder. Every open handle
 * holds a shared lock, so the mutex exists while any handle to it is open, in this process or
 * another. CreateMutexW answers ERROR_ALREADY_EXISTS (with a handle) when it exists already;
 * OpenMutexW answers NULL with ERROR_FILE_NOT_FOUND when it does not. Waiting on a mutex is not
 * supported. */
WIN32COMPAT_API HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL initial_owner, LPCWSTR name);
WIN32COMPAT_API HANDLE WINAPI OpenMutexW(DWORD desired_access, BOOL inherit_handle, LPCWSTR name);

/* ---- window messages and windows ----
 * RegisterWindowMessageW: one table per process, names compared case-insensitively, ids from
 * 0xC000; an empty or missing name gives 0. The window calls go to the installed window backend;
 * without one they fail with ERROR_INVALID_WINDOW_HANDLE. */
WIN32COMPAT_API UINT WINAPI RegisterWindowMessageW(LPCWSTR name);
WIN32COMPAT_API BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
WIN32COMPAT_API BOOL WINAPI ShowWindow(HWND window, int command);
WIN32COMPAT_API BOOL WINAPI IsIconic(HWND window);
WIN32COMPAT_API BOOL WINAPI IsWindowVisible(HWND window);
WIN32COMPAT_API BOOL WINAPI SetForegroundWindow(HWND window);
WIN32COMPAT_API BOOL WINAPI AllowSetForegroundWindow(DWORD process_id);

/* ---- compat-only extensions (no Windows counterpart) ---- */

/* Where the runner's window calls go. Every entry may be NULL (that call then fails like a bad
 * window handle). A backend answers FALSE for a window it does not know; it may call SetLastError.
 * Calls arrive on whatever thread makes them (the plug-in makes them on the GUI thread). */
typedef struct Win32CompatWindowBackend {
  void* context;
  BOOL (*show_window)(void* context, HWND window, int command); /* answers the previous visibility */
  BOOL (*is_iconic)(void* context, HWND window);
  BOOL (*is_window_visible)(void* context, HWND window);
  BOOL (*set_foreground_window)(void* context, HWND window);
  BOOL (*post_message)(void* context, HWND window, UINT message, WPARAM wparam, LPARAM lparam);
} Win32CompatWindowBackend;

/* Installs a copy of *backend (NULL removes it). Installed once by the runner at start-up, removed
 * at tear-down; safe against calls running on other threads. */
WIN32COMPAT_API void win32compat_set_window_backend(const Win32CompatWindowBackend* backend);

/* The user id of the process that serves the pipe's other end (SO_PEERCRED). */
WIN32COMPAT_API BOOL win32compat_pipe_server_uid(HANDLE pipe, uint32_t* uid);

/* The per-user folder of pipes and mutexes, written into out (UTF-8, NUL-terminated): the
 * environment variable BRISVALE_PIPE_DIR when set and not empty, else $XDG_RUNTIME_DIR/brisvale-pipes,
 * else /tmp/brisvale-pipes-<uid>. Answers the length, or 0 when it does not fit. */
WIN32COMPAT_API size_t win32compat_pipe_directory(char* out, size_t capacity);

/* Test hook: while set, RegisterWindowMessageW fails (answers 0) for every name. */
WIN32COMPAT_API void win32compat_testing_fail_register_window_message(BOOL fail);

#ifdef __cplusplus
}
#endif

#endif /* PLATFORM_WIN32COMPAT_WIN32COMPAT_H */

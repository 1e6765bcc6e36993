/*
 * Carries one request and one reply over a named pipe, with a time limit on each direction.
 * PipeExchange opens the pipe, has VerifyPipeServer judge the process at the other end, and then
 * runs the write and the read through BoundedIo with one shared event. The check has to come
 * before the write, because a request can hold keys. Failures along the way are turned into one of
 * the fixed JSON replies, so callers handle a single kind of result. PipeBoundsFromSetting
 * supplies the time limits from an optional text.
 */
#include "pipe_client.h"

#ifdef _WIN32
#include <aclapi.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <string.h>
#include <windows.h>
#else
#include <unistd.h>

#include "platform/win32compat/win32compat.h"
#endif

#include <cstring>
#include <vector>

namespace tarnwick_windows_vpn {

namespace {

#ifdef _WIN32

// "<folder>\service\TarnwickVpnService.exe", the service beside a folder of the layout.
std::wstring ServiceExeIn(const std::wstring& folder) {
  std::wstring path = folder;
  // The separator is added just where it is missing: both "C:\App" and "C:\App\" give
  // "C:\App\service\TarnwickVpnService.exe".
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return path + L"service\\TarnwickVpnService.exe";
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  // Ordinal comparison that ignores case. An empty first path matches nothing, so a failed lookup
  // in ServerImagePath cannot count as a match.
  return !a.empty() && CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool OwnerIsLocalSystem(HANDLE pipe) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(pipe, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  // owner points into the descriptor's memory, so it must be examined before LocalFree.
  const bool system = owner && IsWellKnownSid(owner, WinLocalSystemSid);
  LocalFree(descriptor);
  return system;
}

std::wstring ServerImagePath(HANDLE pipe) {
  ULONG pid = 0;
  if (!GetNamedPipeServerProcessId(pipe, &pid)) return {};
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return {};
  std::vector<wchar_t> buffer(32768);
  // On entry size is the capacity in characters; on success it becomes the path length without the
  // terminator, which is what the string is built from.
  DWORD size = static_cast<DWORD>(buffer.size());
  const BOOL ok = QueryFullProcessImageNameW(process, 0, buffer.data(), &size);
  CloseHandle(process);
  return ok ? std::wstring(buffer.data(), size) : std::wstring();
}

// The service executable of the installer layout (under Program Files) and of the portable
// layout (beside the running program).
std::vector<std::wstring> TrustedServiceImages() {
  std::vector<std::wstring> images;
  PWSTR programFiles = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramFiles, 0, nullptr, &programFiles))) {
    images.push_back(ServiceExeIn(std::wstring(programFiles) + L"\\Tarnwick"));
  }
  // Called on failure as well: CoTaskMemFree accepts null, and the shell call leaves the release
  // to its caller in both cases.
  CoTaskMemFree(programFiles);
  std::vector<wchar_t> self(32768);
  const DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
  // A length equal to the buffer size means the path was cut off; the portable layout then adds no
  // candidate.
  if (length > 0 && length < self.size()) {
    std::wstring folder(self.data(), length);
    const size_t slash = folder.find_last_of(L"\\/");
    if (slash != std::wstring::npos) images.push_back(ServiceExeIn(folder.substr(0, slash)));
  }
  return images;
}

#endif

// Whether the pipe's server may receive the request (which can carry keys).
bool VerifyPipeServer(HANDLE pipe) {
#ifdef _WIN32
  // A pipe owned by LocalSystem is accepted at once; otherwise the server's executable must be one
  // of the expected images.
  if (OwnerIsLocalSystem(pipe)) return true;
  const std::wstring image = ServerImagePath(pipe);
  for (const std::wstring& trusted : TrustedServiceImages()) {
    if (SamePath(image, trusted)) return true;
  }
  return false;
#else
  uint32_t uid = 0;
  if (!win32compat_pipe_server_uid(pipe, &uid)) return false;
  // Accepts root or the effective user of this process; a failed uid lookup has already refused.
  return uid == 0 || uid == static_cast<uint32_t>(::geteuid());
#endif
}

enum class IoResult { Done, Failed };

// One overlapped read or write that must end within boundMs; cancelled when it does not.
IoResult BoundedIo(HANDLE pipe, HANDLE event, bool isRead, void* buffer, DWORD size, DWORD boundMs,
                   DWORD* transferred) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = event;
  // The write and the read reuse the same event, so each starts with it cleared.
  ResetEvent(event);
  const BOOL started =
      isRead ? ReadFile(pipe, buffer, size, nullptr, &overlapped) : WriteFile(pipe, buffer, size, nullptr, &overlapped);
  // ERROR_IO_PENDING means the operation goes on in the background; an operation that completed at
  // once skips the wait below.
  if (!started && GetLastError() != ERROR_IO_PENDING) return IoResult::Failed;
  if (!started && WaitForSingleObject(event, boundMs) != WAIT_OBJECT_0) {
    // The system may use both overlapped and buffer until the cancelled operation has ended, so
    // the blocking call below must come before the return.
    CancelIoEx(pipe, &overlapped);
    DWORD ignored = 0;
    GetOverlappedResult(pipe, &overlapped, &ignored, TRUE);  // the buffer is free after this
    return IoResult::Failed;
  }
  // ERROR_MORE_DATA (a reply longer than the buffer) fails here as well.
  return GetOverlappedResult(pipe, &overlapped, transferred, FALSE) ? IoResult::Done : IoResult::Failed;
}

}  // namespace

PipeBounds PipeBoundsFromSetting(const std::optional<std::string>& setting) {
  PipeBounds bounds;
  // At most five digits keep the value at or below 99999, so the sum below cannot overflow. For
  // "400" it grows 4, 40, 400 and both bounds become 400 ms; "0" and "30000" leave the defaults.
  if (!setting || setting->empty() || setting->size() > 5) return bounds;
  uint32_t value = 0;
  for (const char c : *setting) {
    if (c < '0' || c > '9') return bounds;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value >= 1 && value < kDefaultIoBoundMs) bounds.writeMs = bounds.readMs = value;
  return bounds;
}

std::string PipeExchange(const wchar_t* pipeName, std::string_view request, PipeBounds bounds) {
  // SECURITY_IDENTIFICATION lets the server learn who the client is without acting as that client.
  // This matters because the server has not been checked yet at this point.
  HANDLE pipe = CreateFileW(pipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return kPipeUnavailableReply;
  if (!VerifyPipeServer(pipe)) {
    CloseHandle(pipe);
    return kPipeUnavailableReply;
  }
  DWORD mode = PIPE_READMODE_MESSAGE;
  SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);  // as before: the result is not checked

  // Manual-reset, so the wait in BoundedIo does not use up the signal before the result is
  // fetched.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!event) {
    CloseHandle(pipe);
    return kPipeWriteFailedReply;
  }
  std::string reply;
  DWORD written = 0;
  // The cast drops const just to fit the signature shared with reads; a write does not change the
  // buffer.
  if (BoundedIo(pipe, event, false, const_cast<char*>(request.data()), static_cast<DWORD>(request.size()),
                bounds.writeMs, &written) != IoResult::Done) {
    reply = kPipeWriteFailedReply;
  } else {
    // The extra byte leaves room for the terminator: read is at most 65535, the last index of this
    // 65536-byte buffer.
    std::vector<char> buffer(kMaxReplyBytes + 1, '\0');
    DWORD read = 0;
    if (BoundedIo(pipe, event, true, buffer.data(), kMaxReplyBytes, bounds.readMs, &read) != IoResult::Done) {
      reply = kPipeReadFailedReply;
    } else {
      buffer[read] = '\0';
      reply.assign(buffer.data(), std::strlen(buffer.data()));
    }
  }
  CloseHandle(event);
  CloseHandle(pipe);
  return reply;
}

}  // namespace tarnwick_windows_vpn

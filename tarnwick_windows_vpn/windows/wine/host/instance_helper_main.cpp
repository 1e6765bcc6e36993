// The second process of the single-instance tests, doing what a second start of the program does
// on Windows.
//   instance_helper.exe activate
//     broadcasts the registered message "TarnwickVpnClientActivate" (after allowing the first
//     instance to take the foreground), as the runner's second start does; exit 0 when posted.
//   instance_helper.exe hold READY_EVENT RELEASE_EVENT
//     creates and holds the mutex "Local\TarnwickVpnClientSingleInstance", as the first start
//     does, sets READY_EVENT and keeps the mutex until RELEASE_EVENT is set (at most 60 s).

#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wcscmp(argv[1], L"activate") == 0) {
    const UINT message = RegisterWindowMessageW(L"TarnwickVpnClientActivate");
    if (message == 0) return 3;
    AllowSetForegroundWindow(ASFW_ANY);
    return PostMessageW(HWND_BROADCAST, message, 0, 0) ? 0 : 4;
  }
  if (argc == 4 && std::wcscmp(argv[1], L"hold") == 0) {
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, argv[3]);
    if (!ready || !release) return 5;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\TarnwickVpnClientSingleInstance");
    if (!mutex) return 6;
    SetEvent(ready);
    const DWORD waited = WaitForSingleObject(release, 60000);
    CloseHandle(mutex);
    return waited == WAIT_OBJECT_0 ? 0 : 7;
  }
  return 2;
}

// Keeps Wine's desktop open while the tests run. Wine closes the desktop
// about a second after the last program that uses it has ended, and starts it
// again for the next one: each test program then waits a second for it, and
// one that starts while it is closing cannot create its windows. This program
// uses the desktop, with a window no one sees, until Wine itself is stopped.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (!CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr))
    return 1;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}

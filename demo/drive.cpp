// Drives a running Cardferry window from outside, as a user would, for the
// demo: `drive convert EXPORT` types the export's path into the file name
// box, clicks Convert, answers any message box and waits for the run to end;
// `drive close` closes the window.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kFormClass[] = "TForm1";
const char kDoneCaption[] = "&Convert";

std::string TextOf(HWND w) {
  char text[512] = {};
  GetWindowTextA(w, text, sizeof text);
  return text;
}

HWND WaitForMainWindow() {
  for (int i = 0; i < 600; ++i) {
    if (HWND w = FindWindowA(kFormClass, nullptr)) return w;
    Sleep(50);
  }
  return nullptr;
}

struct Children {
  HWND edit = nullptr;
  HWND convert = nullptr;
};

BOOL CALLBACK Collect(HWND w, LPARAM lp) {
  Children* c = reinterpret_cast<Children*>(lp);
  char cls[32] = {};
  GetClassNameA(w, cls, sizeof cls);
  if (!_stricmp(cls, "Edit") && !(GetWindowLongA(w, GWL_STYLE) & ES_MULTILINE) && !c->edit)
    c->edit = w;
  if (!_stricmp(cls, "Button") && TextOf(w).find("&Convert") == 0) c->convert = w;
  return TRUE;
}

// Answers the message boxes of the window's process; true when one was met.
BOOL CALLBACK AnswerBox(HWND w, LPARAM lp) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char cls[16] = {};
  GetClassNameA(w, cls, sizeof cls);
  if (pid == static_cast<DWORD>(lp) && IsWindowVisible(w) && !std::strcmp(cls, "#32770")) {
    std::printf("box \"%s\": %s\n", TextOf(w).c_str(), TextOf(GetDlgItem(w, 0xFFFF)).c_str());
    PostMessageA(w, WM_COMMAND, IDOK, 0);
    Sleep(200);
  }
  return TRUE;
}

int Convert(const char* exportPath) {
  HWND form = WaitForMainWindow();
  if (!form) {
    std::fprintf(stderr, "no Cardferry window\n");
    return 1;
  }
  // The window is found as soon as it is made, its controls a moment later:
  // on a busy machine, many moments.
  Children c;
  for (int i = 0; i < 600 && (!c.edit || !c.convert); ++i) {
    if (i > 0) Sleep(50);
    c = Children();
    EnumChildWindows(form, Collect, reinterpret_cast<LPARAM>(&c));
  }
  if (!c.edit || !c.convert) {
    std::fprintf(stderr, "the file name box or the Convert button is missing\n");
    return 1;
  }
  DWORD pid = 0;
  GetWindowThreadProcessId(form, &pid);
  SendMessageA(c.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(exportPath));
  PostMessageA(c.convert, BM_CLICK, 0, 0);
  std::string last = TextOf(c.convert);
  std::printf("caption: %s\n", last.c_str());
  for (int i = 0; i < 6000 && IsWindow(form); ++i) {
    std::string now = TextOf(c.convert);
    if (now != last) std::printf("caption: %s\n", (last = now).c_str());
    if (now == kDoneCaption) break;
    EnumWindows(AnswerBox, static_cast<LPARAM>(pid));
    Sleep(20);
  }
  // The box that tells what a run lost comes once the caption is back.
  for (int i = 0; i < 100 && IsWindow(form); ++i) {
    EnumWindows(AnswerBox, static_cast<LPARAM>(pid));
    Sleep(20);
  }
  RECT r;
  GetWindowRect(form, &r);
  std::printf("window %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
  return TextOf(c.convert) == kDoneCaption ? 0 : 2;
}

int Close() {
  HWND form = FindWindowA(kFormClass, nullptr);
  if (form) PostMessageA(form, WM_CLOSE, 0, 0);
  return form ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && !std::strcmp(argv[1], "convert")) return Convert(argv[2]);
  if (argc == 2 && !std::strcmp(argv[1], "close")) return Close();
  std::fprintf(stderr, "usage: drive convert EXPORT | drive close\n");
  return 2;
}

// Times one whole conversion in the real main window, in this process: the
// export path typed into the file name box, Convert clicked, and the clock
// stopped when the click returns with the caption "&Convert". The stand-in
// mail client is an in-process server, so the peak working set printed
// holds its memory too; registered as a local server, it is a process of its
// own, and the program talks to it across processes as to the real one. The
// line printed says which ("server in-process" or "server local").
//
//   convert-bench EXPORT
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Form1.h"
#include "app/globals.h"
#include "bench/benchutil.h"
#include "conversion/contactlines.h"
#include "platform/forms.h"
#include "platform/textfile.h"

namespace {

const char kTitle[] = "Cardferry";
const char kDoneCaption[] = "&Convert";
constexpr UINT_PTR kBoxTimer = 1;

std::string TextOf(HWND hwnd) {
  char text[1024] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

// A message box means the run failed: it is told and answered, so that the
// benchmark ends instead of waiting for a user.
int boxesSeen = 0;
BOOL CALLBACK AnswerBox(HWND hwnd, LPARAM) {
  char name[16] = {};
  GetClassNameA(hwnd, name, sizeof name);
  if (std::string(name) != "#32770" || !IsWindowVisible(hwnd)) return TRUE;
  std::fprintf(stderr, "convert-bench: message box \"%s\": %s\n", TextOf(hwnd).c_str(),
               TextOf(GetDlgItem(hwnd, 0xFFFF)).c_str());
  ++boxesSeen;
  PostMessageA(hwnd, WM_COMMAND, IDOK, 0);
  return TRUE;
}
void CALLBACK WatchBoxes(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), AnswerBox, 0);
}

// The captions Convert showed, each with the moment it was set: the run's
// stages, for a breakdown of its time.
struct Stage {
  std::string caption;
  std::chrono::steady_clock::time_point at;
};
std::vector<Stage> stages;

LRESULT CALLBACK RecordCaption(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (msg == WM_SETTEXT && lp)
    stages.push_back({reinterpret_cast<const char*>(lp), std::chrono::steady_clock::now()});
  return DefSubclassProc(w, msg, wp, lp);
}

// The contact lines the import loop posted: the scratch file's lines after
// the header that are longer than 20 bytes.
long ContactLines(const std::string& scratchPath) {
  platform::TextFile text;
  text.Reset(scratchPath);
  std::string line;
  text.ReadLine(line);
  long count = 0;
  while (!text.Eof()) {
    text.ReadLine(line);
    if (LongerThanShortestContactLine(line)) ++count;
  }
  text.Close();
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: convert-bench EXPORT\n");
    return 2;
  }
  const std::string exportPath = argv[1];
  forms::Application->Initialize();
  forms::Application->Title = kTitle;
  TForm1* form = new TForm1;
  form->Show();
  forms::Application->ProcessMessages();
  SetTimer(nullptr, kBoxTimer, 500, WatchBoxes);

  SetWindowTextA(form->Edit1.Handle(), exportPath.c_str());
  SetWindowSubclass(form->Button1.Handle(), RecordCaption, 1, 0);
  stages.reserve(16);
  auto start = std::chrono::steady_clock::now();
  double cpuStart = ProcessorSeconds();
  SendMessageA(form->Button1.Handle(), BM_CLICK, 0, 0);
  auto stop = std::chrono::steady_clock::now();
  double cpu = ProcessorSeconds() - cpuStart;
  // COM keeps a DLL it loaded until the application ends.
  const char* server = StandinServerKind();
  const std::string caption = TextOf(form->Button1.Handle());

  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);

  int status = 0;
  if (caption != kDoneCaption || boxesSeen) {
    std::fprintf(stderr, "convert-bench: the run ended with the caption \"%s\"\n", caption.c_str());
    status = 1;
  } else {
    std::string scratch = exportPath.substr(0, exportPath.find_last_of("\\/")) + "\\pvcnvt.cvt";
    long contacts = ContactLines(scratch);
    double seconds = std::chrono::duration<double>(stop - start).count();
    std::printf("seconds %.6f cpu %.6f contacts %ld per-second %.0f peak-working-set %zu server %s\n",
                seconds, cpu, contacts, contacts / seconds,
                static_cast<std::size_t>(memory.PeakWorkingSetSize), server);
    // Each stage from its caption to the next one (the last to the end).
    for (std::size_t i = 0; i < stages.size(); ++i) {
      auto end = i + 1 < stages.size() ? stages[i + 1].at : stop;
      std::printf("  %8.3f s  %s\n", std::chrono::duration<double>(end - stages[i].at).count(),
                  stages[i].caption.c_str());
    }
  }

  KillTimer(nullptr, kBoxTimer);
  RemoveWindowSubclass(form->Button1.Handle(), RecordCaption, 1);
  delete Form1;
  Form1 = nullptr;
  ReleaseModuleGlobals();
  forms::Application->Finalize();
  return status;
}

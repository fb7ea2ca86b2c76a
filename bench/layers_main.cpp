// bench/layers_main.cpp - vantor_bench_layers: what each layer under the analysis costs.
//
// Parses one document several times through growing stacks of the layers that every
// vantor pass runs, with nothing of the analysis on top: the Varsel reader with a handler
// that does nothing; the reader and a VarselEventDispatcher without listeners; the same
// dispatcher with 1 and with 3 listeners that keep only the default handlers (each event
// is still offered to every listener). Compared with vantor_bench_floor (the bare libxml2
// pass) and vantor's own per-pass timing lines, this shows where a pass spends its time:
// reader, dispatcher, listener walks, and the policies and analysis above them.
//
// usage: vantor_bench_layers [-n REPS] [--only STACK] FILE
//   prints, per stack, the median wall milliseconds of REPS parses (default 5);
//   --only parses once through one stack and prints nothing, for counting its
//   instructions under callgrind: reader, dispatcher, 1-listener or 3-listeners
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dispatch/EventListener.hpp"
#include "dispatch/VarselEventDispatcher.hpp"
#include "reader/VarselController.hpp"
#include "reader/VarselHandler.hpp"

namespace {

using VarselEventDispatch::EventListener;
using VarselEventDispatch::VarselEventDispatcher;

/// Receives every reader callback and does nothing with it.
class IdleHandler : public VarselHandler {};

/// One parse through the reader alone.
void ParseReaderOnly(const char* file) {
  VarselController controller(file);
  IdleHandler handler;
  controller.parse(&handler);
}

/// One parse through the reader and a dispatcher holding `listenerCount` listeners with
/// the default handlers only.
void ParseDispatcher(const char* file, int listenerCount) {
  VarselController controller(file);
  std::vector<std::unique_ptr<EventListener>> listeners;
  VarselEventDispatcher<> dispatcher({});
  for (int i = 0; i < listenerCount; ++i) {
    listeners.push_back(std::make_unique<EventListener>());
    dispatcher.AddListener(listeners.back().get());  // borrowed: freed after the parse
  }
  controller.parse(&dispatcher);
}

template <typename Parse>
double MedianMilliseconds(int reps, Parse&& parse) {
  std::vector<double> times;
  for (int i = 0; i < reps; ++i) {
    const auto start = std::chrono::steady_clock::now();
    parse();
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    times.push_back(elapsed.count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

int Usage() {
  std::fprintf(stderr,
               "usage: vantor_bench_layers [-n REPS] [--only STACK] FILE\n"
               "  STACK: reader, dispatcher, 1-listener or 3-listeners\n");
  return 2;
}

/// One parse through the stack named `stack`; false for an unknown name.
bool ParseOnly(const char* file, const std::string& stack) {
  if (stack == "reader")
    ParseReaderOnly(file);
  else if (stack == "dispatcher")
    ParseDispatcher(file, 0);
  else if (stack == "1-listener")
    ParseDispatcher(file, 1);
  else if (stack == "3-listeners")
    ParseDispatcher(file, 3);
  else
    return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int reps = 5;
  const char* only = nullptr;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc)
      reps = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
      only = argv[++i];
    else if (argv[i][0] == '-' || file != nullptr)
      return Usage();
    else
      file = argv[i];
  }
  if (file == nullptr || reps < 1) return Usage();

  try {
    if (only != nullptr) return ParseOnly(file, only) ? 0 : Usage();
    ParseReaderOnly(file);  // puts the file in the page cache
    std::printf("| layers under one pass | median ms |\n|---|---:|\n");
    std::printf("| reader, handler doing nothing | %.1f |\n",
                MedianMilliseconds(reps, [&] { ParseReaderOnly(file); }));
    for (int listeners : {0, 1, 3})
      std::printf("| reader + dispatcher, %d default listener%s | %.1f |\n", listeners,
                  listeners == 1 ? "" : "s",
                  MedianMilliseconds(reps, [&] { ParseDispatcher(file, listeners); }));
  } catch (const SAXError& error) {
    std::fprintf(stderr, "vantor_bench_layers: %s: %s\n", file, error.what());
    return 1;
  } catch (const std::string& message) {
    std::fprintf(stderr, "vantor_bench_layers: %s: %s\n", file, message.c_str());
    return 1;
  }
  return 0;
}

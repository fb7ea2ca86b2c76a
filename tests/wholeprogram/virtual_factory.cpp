// virtual_factory.cpp - objects made with new behind a factory returning base
// pointers, kept in a heap array, and driven by virtual calls; a derived
// class that does not override inherits the base's method.
#include "alias_check.h"

static int log_target, file_target, null_target;

struct Sink {
  virtual ~Sink() = default;
  virtual int* target() { return &null_target; }
  virtual Sink* chain() { return this; }
};

struct LogSink : Sink {
  int* target() override { return &log_target; }
};

struct FileSink : Sink {
  int* target() override { return &file_target; }
  Sink* chain() override { return next; }
  Sink* next = nullptr;
};

struct QuietSink : Sink {};

static Sink* make_log() { return new LogSink; }
static Sink* make_file(Sink* next) {
  FileSink* f = new FileSink;
  f->next = next;
  return f;
}

int main() {
  Sink* log = make_log();
  int* t = log->target();
  MAYALIAS(t, &log_target);
  NOALIAS(t, &file_target);
  MAYALIAS(log->chain(), log);

  Sink* file = make_file(log);
  MAYALIAS(file->target(), &file_target);
  MAYALIAS(file->chain(), log);
  NOALIAS(file->target(), &null_target);

  Sink* quiet = new QuietSink;
  MAYALIAS(quiet->target(), &null_target);
  NOALIAS(quiet->target(), &log_target);

  Sink** all = new Sink* [3] { log, file, quiet };
  MAYALIAS(all[1], file);
  NOALIAS((void*)all, file);
  for (int i = 0; i < 3; ++i) delete all[i];
  delete[] all;
  return 0;
}

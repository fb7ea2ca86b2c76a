// main.cpp - C++ globals across two units: namespaced globals are one object
// per qualified name, a global object is shared between the units, and
// unnamed-namespace variables of the two units stay apart.
#include "alias_check.h"

namespace net {
extern int port;
extern int* current_port;
}  // namespace net

namespace disk {
extern int port;
extern int* current_port;
}  // namespace disk

struct Settings {
  int* chosen = nullptr;
  void choose(int* p) { chosen = p; }
};
extern Settings settings;

int* config_hidden();

namespace {
int hidden;
}

int main() {
  MAYALIAS(net::current_port, &net::port);
  NOALIAS(net::current_port, disk::current_port);
  NOALIAS(disk::current_port, &net::port);

  settings.choose(&disk::port);
  MAYALIAS(settings.chosen, disk::current_port);
  NOALIAS(settings.chosen, &net::port);

  int* theirs = config_hidden();
  NOALIAS(theirs, &hidden);
  return 0;
}

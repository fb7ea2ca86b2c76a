// config.cpp - the second unit of cpp_globals: globals in namespaces, a global
// object whose method is called from main.cpp, and an unnamed-namespace
// variable that shares its name with one in main.cpp.
namespace net {
int port;
int* current_port = &port;
}  // namespace net

namespace disk {
int port;
int* current_port = &port;
}  // namespace disk

struct Settings {
  int* chosen = nullptr;
  void choose(int* p) { chosen = p; }
};
Settings settings;

namespace {
int hidden;
}
int* config_hidden() { return &hidden; }

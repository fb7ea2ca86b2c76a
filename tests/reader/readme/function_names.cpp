// function_names.cpp - README example: a VarselHandler that prints the name of each function.
//
// Built and run by the reader tests so the example in the README stays true.
// Usage: function_names FILE
#include <iostream>
#include <string>

#include "reader/VarselController.hpp"

// Prints the text of each <name> that is a direct child of a <function>.
class FunctionNames : public VarselHandler {
 public:
  void startElement(const char* localname, const char*, const char*, int, const varsel_namespace*,
                    int, const varsel_attribute*) override {
    const auto& open = get_stack();  // qualified names of the open elements, this one last
    in_name =
        std::string(localname) == "name" && open.size() >= 2 && open[open.size() - 2] == "function";
  }
  void charactersUnit(const char* text, int length) override {
    if (in_name) name.append(text, length);
  }
  void endElement(const char*, const char*, const char*) override {
    if (in_name) std::cout << name << '\n';
    in_name = false;
    name.clear();
  }

 private:
  bool in_name = false;
  std::string name;
};

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " FILE\n";
    return 2;
  }
  try {
    VarselController controller(argv[1]);
    FunctionNames handler;
    controller.parse(&handler);
  } catch (const SAXError& error) {
    std::cerr << argv[1] << ": " << error.message << '\n';
    return 1;
  } catch (const std::string& message) {  // "File does not exist"
    std::cerr << argv[1] << ": " << message << '\n';
    return 1;
  }
  return 0;
}

// main.cpp - call_count: prints how often each function of a Tessel document is called.
//
// The example consumer's program: one parse of the document given on the
// command line, with a CallCountPolicy as the only listener of the event
// dispatcher, then one line per callee ("square 3") on standard output.
// Exit status 0 on success, 1 when the file cannot be read or parsed, 2 on a
// wrong command line.
#include <iostream>
#include <string>

#include "CallCountPolicy.hpp"
#include "dispatch/VarselEventDispatcher.hpp"
#include "reader/VarselController.hpp"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::cerr << "usage: call_count <tessel-document>\n";
    return 2;
  }
  try {
    VarselController controller(argv[1]);
    // The dispatcher owns the listeners given to its constructor.
    auto* policy = new CallCountPolicy();
    VarselEventDispatch::VarselEventDispatcher<> dispatcher({policy}, false);
    controller.parse(&dispatcher);
    for (const auto& [callee, calls] : policy->GetCounts())
      std::cout << callee << ' ' << calls << '\n';
  } catch (const std::string& reason) {  // the controller could not open the file
    std::cerr << "call_count: " << argv[1] << ": " << reason << '\n';
    return 1;
  } catch (const SAXError& error) {  // libxml2 rejected the document
    std::cerr << "call_count: " << argv[1] << ": " << error.message << '\n';
    return 1;
  }
  return 0;
}

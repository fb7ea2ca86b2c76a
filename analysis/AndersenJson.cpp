// AndersenJson.cpp - the result of Andersen's analysis (`-a`) as JSON.
#include "analysis/AndersenJson.hpp"

#include <cstddef>
#include <map>
#include <ostream>
#include <string>

#include "analysis/VantorAndersen.hpp"
#include "model/JsonText.hpp"

namespace VantorAnalysis {

// Finalizes the result and streams it as one JSON object. Names are gathered and numbered before
// any output, because target lists refer to ids of objects printed only later. Ids go by name
// alone, so records sharing a name become one object.
void WriteAndersenJson(VantorAndersen& result, std::ostream& out) {
  result.Finalize();
  // Objects are the variables named anywhere in the result, by name.
  std::map<std::string, const Variable*> objects;
  for (const auto& [pointer, targets] : result.pointsTo) {
    // emplace keeps the first record met under a name, and that record supplies the line printed
    // for the object.
    objects.emplace(pointer.name, &pointer);
    for (const Variable& target : targets) objects.emplace(target.name, &target);
  }
  std::map<std::string, std::size_t> ids;
  // The size is read before the insertion, so ids run 0, 1, 2 in name order and match positions in
  // the objects array.
  for (const auto& entry : objects) ids.emplace(entry.first, ids.size());
  out << "{\n  \"analysis\": \"andersen\",\n  \"pointers\": [";
  bool first = true;
  for (const auto& [pointer, targets] : result.pointsTo) {
    out << (first ? "\n" : ",\n") << "    {\"name\": " << JsonString(pointer.name)
        << ", \"function\": null, \"file\": null, \"line\": " << pointer.lineNumber
        << ", \"object\": " << ids[pointer.name] << ", \"targets\": [";
    bool firstTarget = true;
    for (const Variable& target : targets) {
      out << (firstTarget ? "" : ", ") << ids[target.name];
      firstTarget = false;
    }
    out << "]}";
    first = false;
  }
  // With no pointer printed, `first` is still true and the array closes as [].
  out << (first ? "],\n" : "\n  ],\n") << "  \"objects\": [";
  first = true;
  for (const auto& [name, variable] : objects) {
    out << (first ? "\n" : ",\n") << "    {\"id\": " << ids[name]
        << ", \"kind\": \"variable\", \"name\": " << JsonString(name)
        << ", \"file\": null, \"line\": " << variable->lineNumber << "}";
    first = false;
  }
  out << (first ? "]\n" : "\n  ]\n") << "}\n";
  out.flush();
}

}  // namespace VantorAnalysis

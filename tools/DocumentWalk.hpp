// DocumentWalk.hpp - one walk of a dispatcher over every input, as one archive.
//
// Shared by the passes of `-a` and the walks of `-w`: each input is opened
// through its factory, placed in the walk (first, last) and parsed into the
// dispatcher; a document libxml2 rejects surfaces as DocumentError with the
// line of the failure. Tools layer.
#ifndef VANTOR_TOOLS_DOCUMENTWALK_HPP
#define VANTOR_TOOLS_DOCUMENTWALK_HPP

#include <memory>
#include <vector>

#include "tools/JoiningDispatcher.hpp"
#include "tools/VantorDriver.hpp"

namespace VantorDriver {

/// The controllers are kept in `controllers`: they must outlive the
/// dispatcher, whose handler state refers to the controller of its last
/// parse.
void WalkInputs(const std::vector<ControllerFactory>& inputs, JoiningDispatcher& dispatcher,
                std::vector<std::unique_ptr<VarselController>>& controllers, RunObserver& observer);

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_DOCUMENTWALK_HPP

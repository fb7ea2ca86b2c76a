// DocumentWalk.cpp - one walk of a dispatcher over every input, as one archive.
#include "tools/DocumentWalk.hpp"

#include "tools/JoiningDispatcher.hpp"

namespace VantorDriver {
namespace {

/// The line the reader recorded for the failure that raised error, or 0 when
/// it recorded no position (or a different failure).
int FailureLine(const VarselController& controller, const SAXError& error) {
  const varsel_context* context = controller.getContext();
  if (context == nullptr) return 0;
  const varsel_failure_record* failure = varsel_last_failure(context);
  return failure->code == error.error_code ? failure->line : 0;
}

/// Runs one parse, turning a SAXError into a DocumentError that carries the
/// failure's line.
void Parse(VarselController& controller, VarselHandler* handler) {
  try {
    controller.parse(handler);
  } catch (const SAXError& error) {
    throw DocumentError(error, FailureLine(controller, error));
  }
}

}  // namespace

void WalkInputs(const std::vector<ControllerFactory>& inputs, JoiningDispatcher& dispatcher,
                std::vector<std::unique_ptr<VarselController>>& controllers,
                RunObserver& observer) {
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    observer.InputStarts(i);
    controllers.push_back(inputs[i]());
    dispatcher.SetPosition(i == 0, i + 1 == inputs.size());
    Parse(*controllers.back(), &dispatcher);
  }
}

}  // namespace VantorDriver

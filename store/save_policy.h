// How the store saves a record (the settings, the list names, a list) or the change
// signal: on its own, as the window saves, or as one step of a change that signals
// once after its last step, as the console tool's commands and the import write.
#pragma once

namespace tarq::store {

enum class SavePolicy {
  // A key the registry will not open or create ends the save silently, with nothing
  // written, as the window's saves always have; a save that wrote writes the change
  // signal after its last value.
  OnItsOwn,
  // A key the registry will not open or create throws KeyError; no change signal is
  // written: the change writes it once, after its last step (a signal written with
  // this policy is that step, and throws when it cannot be).
  StepOfAChange,
};

}  // namespace tarq::store

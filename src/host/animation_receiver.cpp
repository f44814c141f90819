// The receiving end of clip events.
#include <utility>

#include "host/animation.h"

namespace host {

// A name has at most one entry: binding it again overwrites kind and call together in its existing
// place, so the kind check in Receive stays in step with the function it guards.
void AnimationEventReceiver::AddBinding(std::string operation, ArgKind takes,
                                        std::function<void(const ClipEventArgument&)> call) {
  for (Binding& binding : bindings_) {
    if (binding.operation == operation) {
      binding.takes = takes;
      binding.call = std::move(call);
      return;
    }
  }
  bindings_.push_back(Binding{std::move(operation), takes, std::move(call)});
}

// The result points into bindings_, so don't keep it across a call that changes the list; null
// means the name is unbound.
const AnimationEventReceiver::Binding* AnimationEventReceiver::Find(
    std::string_view operation) const {
  for (const Binding& binding : bindings_)
    if (binding.operation == operation) return &binding;
  return nullptr;
}

bool AnimationEventReceiver::Handles(std::string_view operation) const {
  return Find(operation) != nullptr;
}

// An unbound name and one bound with ArgKind::None both read "nothing"; use Handles to tell them
// apart.
std::string_view AnimationEventReceiver::Takes(std::string_view operation) const {
  const Binding* binding = Find(operation);
  if (!binding) return "nothing";
  switch (binding->takes) {
    case ArgKind::None: return "nothing";
    case ArgKind::Int: return "an int";
    case ArgKind::Float: return "a float";
    case ArgKind::Bool: return "a bool";
    case ArgKind::String: return "a string";
  }
  return "nothing";
}

AnimationEventReceiver::Delivery AnimationEventReceiver::Receive(
    std::string_view operation, const ClipEventArgument& argument) {
  const Binding* binding = Find(operation);
  if (!binding) return Delivery::NotBound;
  bool fits = false;
  switch (binding->takes) {
    // Any argument fits here and is still passed on, so a stray value on a clip event doesn't
    // block the call.
    case ArgKind::None: fits = true; break;
    case ArgKind::Int: fits = std::holds_alternative<int>(argument); break;
    // An int is accepted as well, but nothing converts it: the bound function receives a variant
    // that still holds the int.
    case ArgKind::Float:
      fits = std::holds_alternative<float>(argument) || std::holds_alternative<int>(argument);
      break;
    case ArgKind::Bool: fits = std::holds_alternative<bool>(argument); break;
    case ArgKind::String: fits = std::holds_alternative<std::string>(argument); break;
  }
  if (!fits) return Delivery::WrongArgument;
  // A copy, so that a handler may bind its own name again while it runs.
  auto call = binding->call;
  call(argument);
  return Delivery::Delivered;
}

}  // namespace host

/*
 * With status false, the bool is set true on entry and again on each update.
 */
#include "hero/bool_operator2.h"

namespace shardkeep {

void BoolOperator2::OnStateEnter(host::Animator& animator) { animator.SetBool(boolName, !status); }

void BoolOperator2::OnStateUpdate(host::Animator& animator) {
  animator.SetBool(boolName, !status);
}

}  // namespace shardkeep

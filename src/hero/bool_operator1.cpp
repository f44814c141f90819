/*
 * Rewrites one animator bool and clears two triggers on each state update.
 */
#include "hero/bool_operator1.h"

namespace shardkeep {

void BoolOperator1::OnStateUpdate(host::Animator& animator) {
  animator.SetBool(boolName, status);
  animator.ResetTrigger("combo");
  animator.ResetTrigger("roll");
}

}  // namespace shardkeep

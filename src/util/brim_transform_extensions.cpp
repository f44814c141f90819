/*
 * Puts a transform back to neutral values, relative to its parent or in world space, and returns
 * that same transform so calls can be chained.
 */
#include "util/brim_transform_extensions.h"

namespace shardkeep {

host::Transform& BrimTransformExtensions::ResetLocalTransform(host::Transform& that) {
  that.SetLocalPosition(host::kVecZero);
  that.SetLocalRotation(host::QuatIdentity());
  that.SetLocalScale(host::kVecOne);
  return that;
}

host::Transform& BrimTransformExtensions::ResetWorldTransform(host::Transform& that) {
  that.SetPositionAndRotation(host::kVecZero, host::QuatIdentity());
  that.SetLocalScale(host::kVecOne);
  return that;
}

}  // namespace shardkeep

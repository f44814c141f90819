// Reading and checking animator controllers.
#include <algorithm>
#include <utility>
#include <sstream>
#include <string>

#include "host/animation.h"

namespace host {

namespace {

// Builds an AnimatorController from JSON and checks it on the way, stopping at the first fault
// with an error that names the field. Parameters are read first, then states, then transitions,
// because each later part turns names into indices of the lists before it: transitions look up
// states, and their conditions look up parameters. The Read helpers each take the reader of one
// object and return a finished struct, and a state's clip length is handed down so that event and
// key times can be checked against it.
constexpr std::string_view kAnyStateName = "any";

// Stream formatting keeps messages short: 1.5 prints as "1.5", where std::to_string would give
// "1.500000".
std::string Number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Empty is refused because it already has a meaning elsewhere: onStateChanged passes an empty
// previous state on a first entry, and FindPart resolves an empty path to the animator's own
// transform.
std::string NonEmptyName(const FieldReader& in, std::string_view field) {
  std::string name = in.Get<std::string>(field);
  if (name.empty()) in.Fail(field, "must not be empty");
  return name;
}

AnimatorParameter ReadParameter(const FieldReader& in) {
  AnimatorParameter p;
  p.name = NonEmptyName(in, "name");
  p.kind = in.GetOneOf<AnimatorParameterKind>("type", {{"trigger", AnimatorParameterKind::Trigger},
                                                       {"bool", AnimatorParameterKind::Bool},
                                                       {"float", AnimatorParameterKind::Float},
                                                       {"int", AnimatorParameterKind::Int}});
  // Only the default that belongs to the kind is read; the other two keep their zero values.
  switch (p.kind) {
    case AnimatorParameterKind::Trigger:
      if (in.Has("default")) in.Fail("default", "a trigger has no default: it starts unset");
      break;
    case AnimatorParameterKind::Bool:
      p.defaultBool = in.Get<bool>("default", false);
      break;
    case AnimatorParameterKind::Float:
      p.defaultFloat = in.Get<float>("default", 0.0f);
      break;
    case AnimatorParameterKind::Int:
      p.defaultInt = in.Get<int>("default", 0);
      break;
  }
  return p;
}

ClipEventArgument ReadArgument(const FieldReader& in) {
  // A missing argument stays distinct from 0, false or an empty string.
  if (!in.Has("arg")) return std::monostate{};
  const Json& value = in.Value()["arg"];
  if (value.IsBool()) return in.Get<bool>("arg");
  // How the number is written picks the type: 2 becomes an int and 0.5 a float. A float handler
  // accepts both, an int handler only the first.
  if (value.IsInteger()) return in.Get<int>("arg");
  if (value.IsFloat()) return in.Get<float>("arg");
  if (value.IsString()) return in.Get<std::string>("arg");
  in.Fail("arg", "expected a number, a string, true or false, got " +
                     json_detail::Describe(value));
}

ClipEvent ReadEvent(const FieldReader& in, float length) {
  ClipEvent e;
  e.time = in.Get<float>("time");
  if (e.time < 0) in.Fail("time", "must not be negative");
  // The end itself is allowed: in a clip of length 0.8 an event at 0.8 passes and one at 0.9
  // fails.
  if (e.time > length)
    in.Fail("time", Number(e.time) + " is beyond the clip length " + Number(length));
  e.operation = NonEmptyName(in, "call");
  e.argument = ReadArgument(in);
  return e;
}

// A missing field gives an empty list, which ApplyPose takes as "leave this property alone". A
// list that is present must hold a key, so any non-empty result is fit for Sample, which reads the
// first and last key unchecked.
std::vector<PoseKey> ReadPoseKeys(const FieldReader& in, std::string_view field, float length) {
  std::vector<PoseKey> keys;
  if (!in.Has(field)) return keys;
  const auto rows = in.Get<std::vector<std::vector<float>>>(field);
  if (rows.empty()) in.Fail(field, "needs at least one key");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    const std::string where = json_detail::IndexPath(in.FieldPath(field), i);
    if (row.size() != 4)
      throw AssetError(in.File(), where,
                       "expected [time, x, y, z], got " + std::to_string(row.size()) + " numbers");
    if (row[0] < 0 || row[0] > length)
      throw AssetError(in.File(), where,
                       "time " + Number(row[0]) + " is outside the clip (0 to " + Number(length) +
                           ")");
    // Sample's binary search relies on this order. Equal times are accepted and make a jump: with
    // two keys at 0.4, values run towards the first one before 0.4 and start from the second at
    // 0.4.
    if (!keys.empty() && row[0] < keys.back().time)
      throw AssetError(in.File(), where, "key times must not go backwards");
    keys.push_back(PoseKey{row[0], Vec3(row[1], row[2], row[3])});
  }
  return keys;
}

PoseTrack ReadPoseTrack(const FieldReader& in, float length) {
  PoseTrack track;
  track.path = NonEmptyName(in, "path");
  track.position = ReadPoseKeys(in, "position", length);
  track.rotation = ReadPoseKeys(in, "rotation", length);
  track.scale = ReadPoseKeys(in, "scale", length);
  if (track.position.empty() && track.rotation.empty() && track.scale.empty())
    in.Fail("", "needs \"position\", \"rotation\" or \"scale\" keys");
  return track;
}

AnimatorState ReadState(const FieldReader& in) {
  AnimatorState s;
  s.name = NonEmptyName(in, "name");
  // FromJson compares "from" with this word before it looks up states, so a state of that name
  // could never be left by a transition of its own.
  if (s.name == kAnyStateName)
    in.Fail("name", "\"any\" is kept for transitions from any state");
  s.length = in.Get<float>("length");
  // Written as a negated test so that NaN is refused too. ApplyPose takes the played time modulo
  // this length, which has no result for 0.
  if (!(s.length > 0)) in.Fail("length", "must be above 0");
  s.looping = in.Get<bool>("loop", false);
  s.speed = in.Get<float>("speed", 1.0f);
  if (s.speed < 0) in.Fail("speed", "must not be negative");
  if (in.Has("events"))
    for (const FieldReader& e : in.Objects("events")) s.events.push_back(ReadEvent(e, s.length));
  // Events may stand in any order in the file. The stable sort keeps file order among equal times,
  // so two events at 0.4 stay in the order they were written.
  std::stable_sort(s.events.begin(), s.events.end(),
                   [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
  if (in.Has("pose"))
    for (const FieldReader& t : in.Objects("pose")) s.pose.push_back(ReadPoseTrack(t, s.length));
  return s;
}

// The kind of the named parameter decides which test fields are legal. Fields of another kind are
// reported rather than ignored, so the parameter list must be complete before any condition is
// read.
TransitionCondition ReadCondition(const FieldReader& in,
                                  const std::vector<AnimatorParameter>& parameters) {
  TransitionCondition c;
  const std::string name = in.Get<std::string>("param");
  auto found = std::find_if(parameters.begin(), parameters.end(),
                            [&](const AnimatorParameter& p) { return p.name == name; });
  if (found == parameters.end()) in.Fail("param", "no parameter named " + Quoted(name));
  c.parameter = static_cast<int>(found - parameters.begin());

  // Serves twice: bool conditions refuse every name in it, number conditions choose exactly one.
  static constexpr std::pair<std::string_view, ConditionTest> kTests[] = {
      {"greater", ConditionTest::Greater},
      {"less", ConditionTest::Less},
      {"equals", ConditionTest::Equals},
      {"notEquals", ConditionTest::NotEquals}};
  switch (found->kind) {
    case AnimatorParameterKind::Trigger:
      for (std::string_view test : {"is", "greater", "less", "equals", "notEquals"})
        if (in.Has(test)) in.Fail(test, "a trigger condition takes no test");
      c.test = ConditionTest::TriggerSet;
      return c;
    case AnimatorParameterKind::Bool:
      for (const auto& [test, _] : kTests)
        if (in.Has(test)) in.Fail(test, "a bool condition takes \"is\": true or false");
      c.test = in.Get<bool>("is") ? ConditionTest::IsTrue : ConditionTest::IsFalse;
      return c;
    case AnimatorParameterKind::Float:
    case AnimatorParameterKind::Int:
      break;
  }
  if (in.Has("is")) in.Fail("is", "a number condition takes \"greater\", \"less\", \"equals\" or "
                                  "\"notEquals\"");
  std::string_view chosen;
  // The loop runs on after a match to catch a second test: {"greater": 1, "less": 5} fails at
  // "less".
  for (const auto& [test, value] : kTests) {
    if (!in.Has(test)) continue;
    if (!chosen.empty()) in.Fail(test, "give only one test per condition");
    chosen = test;
    c.test = value;
  }
  if (chosen.empty())
    in.Fail("", "needs one of \"greater\", \"less\", \"equals\", \"notEquals\"");
  // The threshold goes into the field that matches the parameter's kind, so an int threshold is
  // never rounded through a float.
  if (found->kind == AnimatorParameterKind::Float) c.number = in.Get<float>(chosen);
  else c.integer = in.Get<int>(chosen);
  return c;
}

}  // namespace

// Fills a local controller so that its own FindParameter and FindState can serve as lookups over
// what has been read so far. The caller receives it only when every check has passed.
AnimatorController AnimatorController::FromJson(const FieldReader& in) {
  AnimatorController c;
  c.source_ = in.File();

  if (in.Has("parameters")) {
    for (const FieldReader& p : in.Objects("parameters")) {
      AnimatorParameter parameter = ReadParameter(p);
      // Looked up before the push, so a name is compared with earlier entries and not with itself.
      if (c.FindParameter(parameter.name) >= 0)
        p.Fail("name", Quoted(parameter.name) + " is already a parameter");
      c.parameters_.push_back(std::move(parameter));
    }
  }

  const std::vector<FieldReader> states = in.Objects("states");
  // With at least one state, the initial defaultState_ of 0 is a valid index when the file names
  // no default.
  if (states.empty()) in.Fail("states", "needs at least one state");
  for (const FieldReader& s : states) {
    AnimatorState state = ReadState(s);
    if (c.FindState(state.name) >= 0) s.Fail("name", Quoted(state.name) + " is already a state");
    c.states_.push_back(std::move(state));
  }

  if (in.Has("defaultState")) {
    const std::string name = in.Get<std::string>("defaultState");
    c.defaultState_ = c.FindState(name);
    if (c.defaultState_ < 0) in.Fail("defaultState", "no state named " + Quoted(name));
  }

  // Every state gets a list, even an empty one, because TransitionsFrom indexes without a check.
  // This has to follow the reading of the states.
  c.fromState_.resize(c.states_.size());
  if (in.Has("transitions")) {
    for (const FieldReader& t : in.Objects("transitions")) {
      AnimatorTransition transition;
      const std::string from = t.Get<std::string>("from");
      // For "any" the lookup is skipped and from keeps its initial kAnyState, -1.
      if (from != kAnyStateName) {
        transition.from = c.FindState(from);
        if (transition.from < 0) t.Fail("from", "no state named " + Quoted(from));
      }
      const std::string to = t.Get<std::string>("to");
      transition.to = c.FindState(to);
      if (transition.to < 0) t.Fail("to", "no state named " + Quoted(to));
      if (t.Has("when"))
        for (const FieldReader& when : t.Objects("when"))
          transition.conditions.push_back(ReadCondition(when, c.parameters_));
      // Held as an optional so that an exit time of 0 differs from having none.
      if (t.Has("exitTime")) {
        transition.exitTime = t.Get<float>("exitTime");
        if (*transition.exitTime < 0) t.Fail("exitTime", "must not be negative");
      }
      transition.reenter = t.Get<bool>("reenter", false);
      const bool fromAny = transition.from == AnimatorTransition::kAnyState;
      // Either would fire on every frame it is checked.
      if (fromAny && transition.conditions.empty())
        t.Fail("when", "a transition from any state needs a condition");
      if (transition.conditions.empty() && !transition.exitTime)
        t.Fail("", "needs a condition or an exit time");
      // Taken before the push, so it is the place the transition is about to fill: the third one
      // gets 2. Appending as they are read keeps both kinds of list in file order, which is the
      // order of priority.
      const int index = static_cast<int>(c.transitions_.size());
      if (fromAny) c.fromAny_.push_back(index);
      else c.fromState_[transition.from].push_back(index);
      c.transitions_.push_back(std::move(transition));
    }
  }
  return c;
}

// A linear scan by exact, case-sensitive name. Loading refuses duplicates, so the first match is
// the only one.
int AnimatorController::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace host

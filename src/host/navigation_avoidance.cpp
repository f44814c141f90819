// Keeps walking agents from standing in each other: each steers aside from those it is closing
// in on, and is shoved out of any it overlaps. A grid over the mesh keeps a frame of thousands
// cheap.

#include <algorithm>
#include <cmath>

#include "host/navigation.h"

namespace host {

namespace {

constexpr float kLookAheadSeconds = 0.5f;
constexpr float kMaxLookAhead = 4.0f;
// Where hundreds crowd onto a bridge, looking at everyone would cost the square of the crowd.
constexpr int kMaxNeighboursLooked = 32;
constexpr int kMaxGridSide = 256;
constexpr std::uint32_t kNoCell = ~0u;

float LookAhead(const NavAgent& agent) {
  return std::clamp(agent.speed * kLookAheadSeconds, 0.0f, kMaxLookAhead);
}

}  // namespace

void Navigation::ComputePushes(float dt) {
  const std::size_t count = agents_.size();
  walkers_.resize(count);
  pushes_.assign(count, kVecZero);
  sidesteps_.assign(count, kVecZero);
  float maxRadius = 0, maxLookAhead = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const NavAgent& agent = *agents_[i];
    const Vec3 position = agent.GetTransform().Position();
    // A runaway position takes no part: the grid must not be cut to fit it.
    const bool finite = std::isfinite(position.x) && std::isfinite(position.z);
    walkers_[i] = {position, agent.velocity_, std::max(0.0f, agent.radius), agent.height,
                   agent.avoidOthers && finite};
    if (!walkers_[i].avoids) continue;
    maxRadius = std::max(maxRadius, agent.radius);
    maxLookAhead = std::max(maxLookAhead, LookAhead(agent));
  }
  if (!(maxRadius > 0)) return;

  // Cells wide enough that the 3 x 3 around an agent hold everyone it can react to, over the
  // ground the agents cover.
  Vec3 low{0, 0, 0}, high{0, 0, 0};
  bool first = true;
  for (std::size_t i = 0; i < count; ++i) {
    if (!walkers_[i].avoids) continue;
    const Vec3 p = walkers_[i].position;
    low = first ? p : glm::min(low, p);
    high = first ? p : glm::max(high, p);
    first = false;
  }
  float cellSize = 2 * maxRadius + maxLookAhead;
  cellSize = std::max({cellSize, (high.x - low.x) / kMaxGridSide, (high.z - low.z) / kMaxGridSide});
  const int columns = std::max(1, static_cast<int>(std::ceil((high.x - low.x) / cellSize)));
  const int rows = std::max(1, static_cast<int>(std::ceil((high.z - low.z) / cellSize)));
  auto column = [&](float x) {
    return std::clamp(static_cast<int>(std::floor((x - low.x) / cellSize)), 0, columns - 1);
  };
  auto row = [&](float z) {
    return std::clamp(static_cast<int>(std::floor((z - low.z) / cellSize)), 0, rows - 1);
  };
  // Counting sort into cells; afterwards cell c holds members [cellStarts_[c], cellStarts_[c+1]).
  cellStarts_.assign(static_cast<std::size_t>(columns * rows) + 2, 0);
  memberCells_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    memberCells_[i] = kNoCell;
    if (!walkers_[i].avoids) continue;
    const Vec3 p = walkers_[i].position;
    memberCells_[i] = static_cast<std::uint32_t>(row(p.z) * columns + column(p.x));
    ++cellStarts_[memberCells_[i] + 2];
  }
  for (std::size_t c = 1; c < cellStarts_.size(); ++c) cellStarts_[c] += cellStarts_[c - 1];
  cellMembers_.resize(cellStarts_.back());
  for (std::size_t i = 0; i < count; ++i)
    if (memberCells_[i] != kNoCell)
      cellMembers_[cellStarts_[memberCells_[i] + 1]++] = static_cast<std::uint32_t>(i);

  for (std::size_t i = 0; i < count; ++i) {
    const NavAgent& agent = *agents_[i];
    if (!walkers_[i].avoids || !agent.IsWalking() || !(agent.radius > 0)) continue;
    const Walker& self = walkers_[i];
    const Vec3 p = self.position;
    const Vec3 toCorner = agent.path_.corners[agent.nextCorner_] - p;
    Vec3 heading{toCorner.x, 0, toCorner.z};
    const float headingLength = glm::length(heading);
    heading = headingLength > 1e-4f ? heading / headingLength : kVecZero;
    const Vec3 right{heading.z, 0, -heading.x};
    const float lookAhead = LookAhead(agent);

    Vec3 shove{0, 0, 0}, sidestep{0, 0, 0};
    const int cx = column(p.x), cz = row(p.z);
    int looked = 0;
    // Its own cell first: the nearest are likeliest there.
    static constexpr int kOrder[9][2] = {{0, 0},   {-1, 0}, {1, 0},  {0, -1}, {0, 1},
                                         {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& offset : kOrder) {
      const int x = cx + offset[0], z = cz + offset[1];
      if (x < 0 || x >= columns || z < 0 || z >= rows) continue;
      const std::size_t cell = static_cast<std::size_t>(z * columns + x);
      for (std::uint32_t m = cellStarts_[cell];
           m < cellStarts_[cell + 1] && looked < kMaxNeighboursLooked; ++m) {
        ++looked;
        const std::size_t j = cellMembers_[m];
        if (j == i) continue;
        const Walker& other = walkers_[j];
        const Vec3 q = other.position;
        if (std::abs(p.y - q.y) > std::max(self.height, other.height)) continue;
        const float reach = self.radius + other.radius;
        const Vec3 apart{p.x - q.x, 0, p.z - q.z};
        const float squared = apart.x * apart.x + apart.z * apart.z;
        if (squared >= (reach + lookAhead) * (reach + lookAhead)) continue;
        const float distance = std::sqrt(squared);
        if (distance < reach) {
          // On the very same spot: split along a direction the pair agrees on.
          const float angle = 2.4f * static_cast<float>(std::min(i, j) + 1);
          const Vec3 away =
              distance > 1e-4f ? apart / distance
                               : Vec3(std::cos(angle), 0, std::sin(angle)) * (i < j ? 1.0f : -1.0f);
          shove += away * ((reach - distance) * 0.5f);
        }
        // Someone in the lane ahead that it is closing in on: step aside early. With
        // nobody on either side yet, step right, so walkers meeting head on pass.
        const float ahead = -glm::dot(apart, heading);
        if (heading == kVecZero || ahead <= 0 || ahead > reach + lookAhead) continue;
        const float lateral = -glm::dot(apart, right);
        if (std::abs(lateral) >= reach) continue;
        const Vec3 closing = self.velocity - other.velocity;
        if (glm::dot(Vec3(closing.x, 0, closing.z), heading) < 0.1f * agent.speed) continue;
        const float urgency = (1 - std::abs(lateral) / reach) * (1 - ahead / (reach + lookAhead));
        sidestep += (lateral > 0.05f * reach ? -right : right) * urgency;
      }
    }
    const float limit = std::max(0.0f, agent.speed) * dt;
    // Stepping aside is part of the agent's own walk (it steers, and keeps to its speed); only
    // the shove out of an overlap moves it from outside.
    const float sidestepLength = glm::length(sidestep);
    sidesteps_[i] = sidestepLength > 1 ? sidestep / sidestepLength : sidestep;
    Vec3 push = shove;
    // A shove against the way it walks turns into a step to its right instead of a stop.
    const float against = glm::dot(push, heading);
    if (against < 0) push += heading * -against + right * -against;
    const float length = glm::length(push);
    if (length > limit) push *= limit / length;
    pushes_[i] = push;
  }
}

}  // namespace host

/*
 * Collects line segments and drops exact duplicates. Add stores the two ends in a fixed order, so
 * an edge given from either side becomes the same segment when Unique compares them.
 */
#include "render/OutlineSegments.h"

#include <algorithm>
#include <tuple>

namespace {

auto Key(const glm::vec3& p) { return std::tie(p.x, p.y, p.z); }

}  // namespace

void TOutlineSegments::Add(const glm::vec3& a, const glm::vec3& b) {
  // Compares x first: (1,0,0) to (0,5,0) is stored starting at (0,5,0).
  if (Key(b) < Key(a))
    FSegments.push_back({b, a});
  else
    FSegments.push_back({a, b});
}

const std::vector<TOutlineSegments::TSegment>& TOutlineSegments::Unique() {
  auto key = [](const TSegment& s) { return std::tie(s.from.x, s.from.y, s.from.z, s.to.x, s.to.y, s.to.z); };
  std::sort(FSegments.begin(), FSegments.end(), [&](const TSegment& s, const TSegment& t) { return key(s) < key(t); });
  FSegments.erase(std::unique(FSegments.begin(), FSegments.end(),
                              [&](const TSegment& s, const TSegment& t) { return key(s) == key(t); }),
                  FSegments.end());
  return FSegments;
}

#pragma once
// Display lists of the meshes a scene draws, built once and replayed every frame. A primitive's
// list follows its shape settings, a free form's the contents of its meshes: a changed object gets
// a new list at its next frame, and a list that no frame has drawn for a while is deleted.
#include <cstdint>
#include <map>
#include <vector>

#include "scene/GLBaseSceneObject.h"

class TMeshLists {
 public:
  TMeshLists() = default;
  TMeshLists(const TMeshLists&) = delete;
  TMeshLists& operator=(const TMeshLists&) = delete;

  // Draws the object's own mesh (primitives and free forms) in its local frame, building its list
  // on first use. Needs the context the lists belong to; objects without a mesh draw nothing.
  void Draw(const TGLBaseSceneObject& object);
  // Ends a frame: deletes the lists that the last keptFrames frames did not draw.
  void EndFrame(std::uint64_t keptFrames);
  // Deletes every list; needs the context current.
  void Release();
  // Drops every list without touching OpenGL: their context is gone, and its lists with it.
  void Forget() { FLists.clear(); }

  std::size_t Count() const { return FLists.size(); }

 private:
  // What a list was built from: a primitive's kind and shape settings, or a free form's identity
  // and a digest of its meshes (an object freed and another made at its address cannot match
  // unless their meshes are the same, and then the list is right for both).
  struct TKey {
    int kind = 0;
    const void* identity = nullptr;
    std::vector<std::uint32_t> shape;  // the settings' bit patterns: every value orders, NaN too
    std::uint64_t digest = 0;
    auto operator<=>(const TKey&) const = default;
  };
  struct TList {
    unsigned name = 0;
    std::uint64_t lastFrame = 0;
  };

  static bool KeyOf(const TGLBaseSceneObject& object, TKey& key);
  static unsigned Build(const TGLBaseSceneObject& object);

  std::map<TKey, TList> FLists;
  std::uint64_t FFrame = 0;
};

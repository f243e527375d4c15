/*
 * Checks the colours and blending mode of a material, copying one into a scene object, and a
 * library that finds materials by name. Colours are compared exactly, so setters must store the
 * given values untouched. The library test treats the reference returned by an add as the identity
 * that a later lookup must give back.
 */
#include <gtest/gtest.h>

#include "base/Errors.h"
#include "scene/GLMaterialLibrary.h"
#include "scene/GLObjects.h"

namespace {

TEST(Material, StartsWithOpenGLDefaultsAndOpaque) {
  const TGLMaterial material;
  EXPECT_EQ(material.FrontProperties().Diffuse().Color(), glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
  EXPECT_EQ(material.FrontProperties().Ambient().Color(), glm::vec4(0.2f, 0.2f, 0.2f, 1.0f));
  EXPECT_EQ(material.FrontProperties().Specular().Color(), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(material.FrontProperties().Emission().Color(), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(material.BlendingMode(), bmOpaque);
}

TEST(Material, SetAlphaChangesOnlyTheAlpha) {
  TGLColor color;
  color.SetColor(glm::vec4(0.737255f, 0.560784f, 0.560784f, 1.0f));
  color.SetAlpha(0.75f);
  EXPECT_EQ(color.Color(), glm::vec4(0.737255f, 0.560784f, 0.560784f, 0.75f));
}

TEST(Material, AnAssignedMaterialIsAnIndependentCopy) {
  TGLMaterial source;
  source.FrontProperties().Diffuse().SetColor(glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
  source.FrontProperties().Emission().SetColor(glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
  source.SetBlendingMode(bmTransparency);
  TGLCube cube;

  cube.Material().Assign(source);
  // The source changes after the copy, so shared state would show: its diffuse alpha goes from 0.4
  // to 1.0 while the cube must still read 0.4.
  source.FrontProperties().Diffuse().SetAlpha(1.0f);
  source.SetBlendingMode(bmAdditive);

  EXPECT_EQ(cube.Material().FrontProperties().Diffuse().Color(), glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(cube.Material().FrontProperties().Emission().Color(), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
  EXPECT_EQ(cube.Material().BlendingMode(), bmTransparency);
}

TEST(MaterialLibrary, FindsMaterialsByNameAndRefusesDuplicates) {
  TGLMaterialLibrary library;
  TGLLibMaterial& hull = library.AddMaterial("MatRobotHull");
  hull.Material().SetBlendingMode(bmTransparency);
  library.AddMaterial("Other");

  ASSERT_EQ(library.Count(), 2u);
  // Compares addresses, not contents: the reference must stay valid although another material was
  // added after it.
  EXPECT_EQ(library.LibMaterialByName("MatRobotHull"), &hull);
  EXPECT_EQ(library.Materials(1).Name(), "Other");
  EXPECT_EQ(library.LibMaterialByName("Missing"), nullptr);
  EXPECT_THROW(library.AddMaterial("Other"), vorlix::Exception);
  // The refused duplicate must leave no half-added entry behind.
  EXPECT_EQ(library.Count(), 2u);
}

}  // namespace

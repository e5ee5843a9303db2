// The generated glTF models: skeleton paths the fish components look up, skin weights, clean triangles, and
// bones that move the parts they should.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>

#include "assets/resource_files.h"
#include "platform/engine/math.h"
#include "state/catalogue.h"

using resources::Glb;

namespace {

// Each name is both the file name of a model and the name its root node must carry.
const char* const kFish[] = {"ryukin", "ranchu", "demekin", "shubunkin", "oranda"};
const char* const kStatic[] = {"deco1", "deco2", "deco3", "deco4", "plant1", "plant2", "food"};

// A function that returns a value cannot use ASSERT_TRUE, so a failed load is recorded and the
// test goes on with whatever g holds.
Glb Load(const std::string& name) {
  Glb g;
  std::string error;
  EXPECT_TRUE(resources::LoadGlb(resources::Dir() + "/models/" + name + ".glb", g, error)) << name << ": " << error;
  return g;
}

// The transform of a node relative to its parent. Parts missing from the JSON count as no shift,
// no turn and scale 1. A pose entry replaces the node's own rotation and is not added to it.
glm::mat4 Local(const Glb& g, int node, const std::map<int, glm::quat>& pose) {
  const auto& n = g.json["nodes"][node];
  glm::vec3 t(0), s(1);
  glm::quat r(1, 0, 0, 0);
  if (n.contains("translation")) t = {n["translation"][0], n["translation"][1], n["translation"][2]};
  // glTF stores a quaternion as x, y, z, w while this constructor takes w first, hence index 3 in
  // front.
  if (n.contains("rotation")) r = glm::quat(n["rotation"][3], n["rotation"][0], n["rotation"][1], n["rotation"][2]);
  if (n.contains("scale")) s = {n["scale"][0], n["scale"][1], n["scale"][2]};
  if (auto it = pose.find(node); it != pose.end()) r = it->second;
  return glm::translate(glm::mat4(1), t) * glm::mat4_cast(r) * glm::scale(glm::mat4(1), s);
}

// glTF nodes list their children but not their parent, so each level searches all nodes for the
// one that names this node, then recurses upwards. A node that no other lists is a root, and its
// local transform is its world transform.
glm::mat4 World(const Glb& g, int node, const std::map<int, glm::quat>& pose) {
  for (size_t p = 0; p < g.json["nodes"].size(); ++p)
    for (int c : g.json["nodes"][p].value("children", std::vector<int>{}))
      if (c == node) return World(g, static_cast<int>(p), pose) * Local(g, node, pose);
  return Local(g, node, pose);
}

// Flat arrays as the accessors give them: three floats per vertex in pos, four in joints and
// weights. Entries of joints are positions in the skin's joint list, not node numbers. Indices are
// floats too, exact up to 2^24.
struct Primitive {
  std::vector<float> pos, joints, weights;
  std::vector<float> indices;
};

// Reads only the first primitive of the mesh. For a model without a skin, joints and weights stay
// empty, so Skinned must not be called on it.
Primitive Prim(const Glb& g, int mesh) {
  const auto& p = g.json["meshes"][mesh]["primitives"][0];
  Primitive out;
  out.pos = g.Floats(p["attributes"]["POSITION"]);
  if (p["attributes"].contains("JOINTS_0")) {
    out.joints = g.Floats(p["attributes"]["JOINTS_0"]);
    out.weights = g.Floats(p["attributes"]["WEIGHTS_0"]);
  }
  out.indices = g.Floats(p["indices"]);
  return out;
}

glm::vec3 Vertex(const Primitive& p, size_t i) {
  return {p.pos[i * 3], p.pos[i * 3 + 1], p.pos[i * 3 + 2]};
}

// Linear blend skinning of one vertex under a pose.
glm::vec3 Skinned(const Glb& g, const Primitive& p, size_t v, const std::map<int, glm::quat>& pose) {
  const auto& skin = g.json["skins"][0];
  const std::vector<float> ibm = g.Floats(skin["inverseBindMatrices"]);
  glm::vec4 acc(0);
  for (int k = 0; k < 4; ++k) {
    const float w = p.weights[v * 4 + k];
    // An influence without weight adds nothing, and skipping it saves the walk up the node tree.
    if (w == 0) continue;
    const int j = static_cast<int>(p.joints[v * 4 + k]);
    const glm::mat4 inv = glm::make_mat4(&ibm[j * 16]);
    // Read from right to left: the inverse bind matrix takes the vertex into the joint's own
    // space, and the posed world matrix carries it to where the joint is now. The joint number has
    // to go through the skin's list to become a node.
    acc += w * (World(g, skin["joints"][j], pose) * inv * glm::vec4(Vertex(p, v), 1));
  }
  return glm::vec3(acc);
}

// A failed ASSERT here leaves only this function, and the calling test carries on.
void ExpectCleanTriangles(const std::string& name, const Primitive& p) {
  const size_t count = p.pos.size() / 3;
  ASSERT_EQ(p.indices.size() % 3, 0u) << name;
  for (size_t t = 0; t < p.indices.size(); t += 3) {
    const size_t a = p.indices[t], b = p.indices[t + 1], c = p.indices[t + 2];
    // Must come before the area is computed, because Vertex reads the positions without a bounds
    // check.
    ASSERT_TRUE(a < count && b < count && c < count) << name << " triangle " << t / 3 << " indexes past the vertices";
    const float area = glm::length(glm::cross(Vertex(p, b) - Vertex(p, a), Vertex(p, c) - Vertex(p, a))) * 0.5f;
    ASSERT_GT(area, 1e-11f) << name << " triangle " << t / 3 << " is degenerate";
  }
}

// Positive for a closed surface whose triangles wind counter-clockwise seen from outside.
float SignedVolume(const Primitive& p) {
  // Sums the signed volumes of the tetrahedra between the origin and each triangle. The corners
  // (1,0,0), (0,1,0), (0,0,1) give 1/6, and swapping two of them gives -1/6. For an open surface
  // the sum depends on where the origin lies and says nothing.
  float v = 0;
  for (size_t t = 0; t < p.indices.size(); t += 3)
    v += glm::dot(Vertex(p, p.indices[t]), glm::cross(Vertex(p, p.indices[t + 1]), Vertex(p, p.indices[t + 2]))) / 6;
  return v;
}

// Turns a node number into its place in the skin's joint list, the number that vertices use; -1
// means the node is not a joint.
int JointIndex(const Glb& g, int node) {
  const auto& joints = g.json["skins"][0]["joints"];
  for (size_t i = 0; i < joints.size(); ++i)
    if (joints[i] == node) return static_cast<int>(i);
  return -1;
}

}  // namespace

TEST(FishModels, HaveTheBonePathsBodyAndFinMeshesAndSoundSkins) {
  for (const char* fish : kFish) {
    SCOPED_TRACE(fish);
    const Glb g = Load(fish);
    ASSERT_EQ(g.json["scenes"][0]["nodes"].size(), 1u);
    const int root = g.json["scenes"][0]["nodes"][0];
    EXPECT_EQ(g.json["nodes"][root]["name"], fish);
    for (const char* path :
         {"Armature/Bone/Bone.001/Bone.002", "Armature/Bone/Bone.013_L/Bone.013_L.001",
          "Armature/Bone/Bone.013_R/Bone.013_R.001", "Armature/Bone/Bone.003/Bone.004/Bone.005/Bone.006/Bone.007"}) {
      const int node = g.FindPath(root, path);
      ASSERT_GE(node, 0) << "missing " << path;
      // A bone can exist in the tree and still move nothing, so it must also be listed in the
      // skin.
      EXPECT_GE(JointIndex(g, node), 0) << path << " is not a joint of the skin";
    }
    for (const char* meshNode : {"Body", "Fins"}) {
      const int n = g.FindPath(root, meshNode);
      ASSERT_GE(n, 0) << meshNode;
      ASSERT_EQ(g.json["nodes"][n]["skin"], 0) << meshNode << " is not skinned";
      const Primitive p = Prim(g, g.json["nodes"][n]["mesh"]);
      const size_t joints = g.json["skins"][0]["joints"].size();
      for (size_t v = 0; v < p.pos.size() / 3; ++v) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) {
          sum += p.weights[v * 4 + k];
          ASSERT_LT(p.joints[v * 4 + k], joints);
        }
        // With a sum below 1 a skinned vertex would be pulled towards the origin, and above 1
        // pushed away from it.
        ASSERT_NEAR(sum, 1.f, 1e-4f) << meshNode << " vertex " << v;
      }
      ExpectCleanTriangles(std::string(fish) + "/" + meshNode, p);
    }
    // Meshes are taken by index here and in the tests below: 0 is the body, 1 the fins.
    EXPECT_GT(SignedVolume(Prim(g, 0)), 1e-5f) << "the body faces outwards";
    // Body and fins use different materials so that each kind can colour them apart.
    EXPECT_NE(g.json["meshes"][0]["primitives"][0]["material"], g.json["meshes"][1]["primitives"][0]["material"]);
  }
}

TEST(FishModels, SnoutSitsWhereTheFlockPutsTheMouth) {
  for (const char* fish : kFish) {
    const Glb g = Load(fish);
    const Primitive body = Prim(g, 0);
    // The fish look along +z, so the largest z is the snout. The tolerance accepts 0.041 to 0.049.
    float front = -1;
    for (size_t v = 0; v < body.pos.size() / 3; ++v) front = std::max(front, Vertex(body, v).z);
    EXPECT_NEAR(front, 0.045f, 0.004f) << fish;  // mouthPos = position + forward * 0.045 * scale
  }
}

TEST(FishModels, MouthBoneOpensDownwardsAndTailChainSwingsTheTail) {
  for (const char* fish : kFish) {
    SCOPED_TRACE(fish);
    const Glb g = Load(fish);
    const int root = g.json["scenes"][0]["nodes"][0];
    const int jaw = g.FindPath(root, "Armature/Bone/Bone.001/Bone.002");
    const int tailRoot = g.FindPath(root, "Armature/Bone/Bone.003/Bone.004/Bone.005");
    const Primitive body = Prim(g, 0), fins = Prim(g, 1);
    // The vertex most bound to the jaw is the lower lip.
    const int jawJoint = JointIndex(g, jaw);
    // Finds the body vertex with the greatest weight on the jaw. Without the check on best, a
    // model with no such vertex would silently test vertex 0.
    size_t lip = 0;
    float best = 0;
    for (size_t v = 0; v < body.pos.size() / 3; ++v)
      for (int k = 0; k < 4; ++k)
        if (body.joints[v * 4 + k] == jawJoint && body.weights[v * 4 + k] > best) {
          best = body.weights[v * 4 + k];
          lip = v;
        }
    ASSERT_GT(best, 0.5f) << "nothing follows the mouth bone";
    const glm::vec3 rest = Skinned(g, body, lip, {});
    // A negative turn about x opens the mouth and a positive one closes it.
    const glm::vec3 open = Skinned(g, body, lip, {{jaw, QuaternionFromEuler({-50, 0, 0})}});
    const glm::vec3 closed = Skinned(g, body, lip, {{jaw, QuaternionFromEuler({7, 0, 0})}});
    EXPECT_LT(open.y, rest.y - 0.001f) << "an open mouth drops the lower lip";
    EXPECT_GT(closed.y, rest.y) << "closing lifts it";

    // Bending the tail root sideways moves the tail tip sideways and leaves the snout alone.
    size_t tip = 0, snout = 0;
    // The tail points along -z, so its tip is the fin vertex with the smallest z.
    for (size_t v = 0; v < fins.pos.size() / 3; ++v)
      if (Vertex(fins, v).z < Vertex(fins, tip).z) tip = v;
    for (size_t v = 0; v < body.pos.size() / 3; ++v)
      if (Vertex(body, v).z > Vertex(body, snout).z) snout = v;
    // 0.5 radians, about 29 degrees, around the vertical axis. Only bones below the tail root
    // follow, so the snout must stay put within rounding.
    const std::map<int, glm::quat> bend{{tailRoot, glm::angleAxis(0.5f, glm::vec3(0, 1, 0))}};
    EXPECT_GT(std::fabs(Skinned(g, fins, tip, bend).x - Skinned(g, fins, tip, {}).x), 0.008f);
    EXPECT_NEAR(glm::length(Skinned(g, body, snout, bend) - Skinned(g, body, snout, {})), 0.f, 1e-6f);
  }
}

TEST(DressingModels, StandOnTheFloorWithVertexColoursAndCleanTriangles) {
  for (const char* name : kStatic) {
    SCOPED_TRACE(name);
    const Glb g = Load(name);
    const auto& attrs = g.json["meshes"][0]["primitives"][0]["attributes"];
    ASSERT_TRUE(attrs.contains("COLOR_0") && attrs.contains("NORMAL") && attrs.contains("TEXCOORD_0"));
    const Primitive p = Prim(g, 0);
    ExpectCleanTriangles(name, p);
    // Ornaments and the pellet are closed solids; plants are open sheets drawn from both sides.
    if (std::string(name).rfind("plant", 0) != 0) {
      EXPECT_GT(SignedVolume(p), 0.f) << "faces inwards";
    }
    // Start values outside any model's range, so the first vertex replaces both.
    float lo = 1e9f, hi = -1e9f;
    for (size_t v = 0; v < p.pos.size() / 3; ++v) {
      lo = std::min(lo, Vertex(p, v).y);
      hi = std::max(hi, Vertex(p, v).y);
    }
    if (std::string(name) == "food") {
      // The height range must be symmetric: lo = -0.01 and hi = 0.01 add up to 0. Only y is
      // checked.
      EXPECT_NEAR(lo + hi, 0.f, 1e-5f) << "the pellet is centred on its origin";
    } else {
      EXPECT_NEAR(lo, 0.f, 1e-6f) << "lowest point on the floor";
      EXPECT_GT(hi, 0.05f);
    }
  }
}

TEST(FishKinds, ListEveryKindInTableOrderWithItsBodyModel) {
  nlohmann::json kinds = nlohmann::json::parse(resources::ReadBytes(resources::Dir() + "/fish/kinds.json"));
  ASSERT_EQ(kinds.size(), 31u);
  // Looks a kind up by its position in the list, which works as an id only because the loop also
  // checks that the two agree.
  auto model = [&](int id) { return kinds[id]["model"].get<std::string>(); };
  for (int id = 0; id < catalogue::FISH_TYPE_NUM; ++id) {
    EXPECT_EQ(kinds[id]["id"], id);
    // The tests run in order, so each upper bound starts where the last ended: 0-5, 6-11, 12-14.
    // Ids 21-26 are oranda, and what remains, 15-20 and from 27 on, is shubunkin.
    const std::string expected = id <= 5                  ? "ryukin"
                                 : id <= 11               ? "ranchu"
                                 : id <= 14               ? "demekin"
                                 : (id >= 21 && id <= 26) ? "oranda"
                                                          : "shubunkin";
    EXPECT_EQ(model(id), "models/" + expected + ".glb") << id;
  }
  EXPECT_EQ(kinds[0]["name"], "Red&White Ryukin");
  EXPECT_EQ(kinds[12]["name"], "Black Moor");
  EXPECT_EQ(kinds[28]["name"], "Sarasa Comet #2");
  EXPECT_EQ(kinds[30]["name"], "White Comet #4");
  // Metallic kinds shine, calico (nacreous) ones barely.
  EXPECT_GT(kinds[2]["sheen"].get<float>(), 0.6f);
  EXPECT_LT(kinds[4]["sheen"].get<float>(), 0.3f);
}

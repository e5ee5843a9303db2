#pragma once
// Material: how a renderer's surface looks. A colour, named texture slots ("_MainTex" is the one every
// shader samples), the shading model and whether it blends. Renderers share a material through a
// shared_ptr; changing a shared material changes every renderer that holds it.
#include <map>
#include <memory>
#include <string>

#include "platform/engine/math.h"
#include "platform/render/texture.h"

enum class ShaderKind {
  Lit,          // one directional light plus ambient, fog
  Unlit,        // texture × colour, fog
  Transparent,  // unlit, alpha-blended, drawn back to front after the opaque ones
};

class Material {
 public:
  static constexpr const char* kMainTex = "_MainTex";

  explicit Material(ShaderKind shader = ShaderKind::Lit, Color color = Color::White()) : shader(shader), color(color) {}

  ShaderKind shader;
  Color color;
  bool fog = true;             // fogged by the scene's fog when it is on
  Vector2 textureScale{1, 1};  // of "_MainTex"
  // A closed opaque surface: its back faces are always behind its front faces, so they are not drawn.
  bool cullBackFaces = false;
  std::string name;

  void SetTexture(const std::string& slot, std::shared_ptr<Texture> texture) { textures_[slot] = std::move(texture); }
  std::shared_ptr<Texture> GetTexture(const std::string& slot) const;
  bool HasTexture(const std::string& slot) const { return textures_.count(slot) != 0; }
  std::shared_ptr<Texture> mainTexture() const { return GetTexture(kMainTex); }
  void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture(kMainTex, std::move(texture)); }

  bool transparent() const { return shader == ShaderKind::Transparent; }

 private:
  std::map<std::string, std::shared_ptr<Texture>> textures_;
};

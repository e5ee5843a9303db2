/*
 * Mirrors enabled colliders into Bullet objects and turns Bullet's contacts into listener events.
 * Add only queues a collider; the next Step builds its entry, pushes all transforms and body
 * settings in, simulates, pulls moved bodies back and compares the new pairs with those of the
 * step before. Entries are keyed by collider id and the pair lists hold ids, not pointers, so
 * delivery can look each collider up again after a listener has removed something. Remove reports
 * the exits of a leaving collider itself, without waiting for a step.
 */
#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace {
enum Event { kExit, kEnter, kCollide };

btVector3 Bt(const Vector3& v) {
  return {v.x, v.y, v.z};
}
Vector3 Glm(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
btQuaternion Bt(const Quaternion& q) {
  return {q.x, q.y, q.z, q.w};
}
// The Quaternion constructor takes w first, whereas Bullet's takes it last.
Quaternion Glm(const btQuaternion& q) {
  return Quaternion(q.w(), q.x(), q.y(), q.z());
}

// The collider's size in world units: its own dimensions times the object's world scale.
struct ShapeKey {
  float a = 0, b = 0, c = 0;
  bool operator==(const ShapeKey&) const = default;
};

// Absolute values keep a mirrored (negative) scale from giving negative sizes. A sphere cannot be
// stretched, so it takes the largest axis scale. A capsule stores radius, full height and axis
// number: radius 0.5 and height 2 along y under scale (2, 3, 1) give a radius of 0.5 * 2 = 1, a
// height of 2 * 3 = 6 and axis 1.
ShapeKey KeyOf(const Collider& c, const Vector3& scale) {
  const Vector3 s = glm::abs(scale);
  switch (c.kind()) {
    case Collider::Kind::Box: {
      const Vector3 size = glm::abs(static_cast<const BoxCollider&>(c).size) * s;
      return {size.x, size.y, size.z};
    }
    case Collider::Kind::Sphere:
      return {std::abs(static_cast<const SphereCollider&>(c).radius) * std::max({s.x, s.y, s.z}), 0, 0};
    case Collider::Kind::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      const int axis = std::clamp(cap.direction, 0, 2);
      const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
      return {std::abs(cap.radius) * across, std::abs(cap.height) * s[axis], static_cast<float>(axis)};
    }
  }
  return {};
}

std::unique_ptr<btCollisionShape> MakeShape(Collider::Kind kind, const ShapeKey& k) {
  // Bullet's default margin (4 cm) is as large as a fish; a box keeps its outer size with a small one.
  constexpr float kTiny = 1e-4f;
  switch (kind) {
    case Collider::Kind::Box: {
      auto box = std::make_unique<btBoxShape>(
          btVector3(std::max(k.a, kTiny), std::max(k.b, kTiny), std::max(k.c, kTiny)) * 0.5f);
      // The margin is a quarter of the thinnest side, held between 0.0001 and 0.001: a side of
      // 0.002 gives 0.0005, a side of 1 gives 0.001.
      box->setMargin(std::min(0.001f, std::max(std::min({k.a, k.b, k.c}) * 0.25f, kTiny)));
      return box;
    }
    case Collider::Kind::Sphere: return std::make_unique<btSphereShape>(std::max(k.a, kTiny));
    case Collider::Kind::Capsule: {
      // Bullet's capsule height leaves out the caps, so the diameter is taken off: radius 1 and
      // full height 6 give 4. A height below the diameter gives 0, which is a sphere.
      const float r = std::max(k.a, kTiny), h = std::max(k.b - 2 * r, 0.f);
      const int axis = static_cast<int>(k.c);
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
      if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
      return std::make_unique<btCapsuleShape>(r, h);
    }
  }
  return nullptr;
}

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

struct PhysicsWorld::Impl {
  struct Entry {
    uint64_t id = 0;
    uint64_t group = 0;  // the Rigidbody above it, or 0
    int layer = 0;
    bool trigger = false;
    bool solidStatic = false;      // a solid collider that nothing moves
    Collider* collider = nullptr;  // valid while registered: Remove runs before it is freed
    Ref<Collider> ref;
    Ref<Rigidbody> body;
    Collider::Kind kind = Collider::Kind::Box;
    ShapeKey key;
    std::unique_ptr<btCollisionShape> shape;
    // Declared after the shape so that it is destroyed first; the object points at the shape but
    // does not own it.
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody when `body` is set
  };

  // Pairs pass the broadphase only when their layers meet, they are not parts of one body, and at least one
  // of them can move or report.
  struct Filter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      auto* a = static_cast<Entry*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
      auto* b = static_cast<Entry*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
      if (!a || !b) return false;
      // Group 0 means no Rigidbody, so two colliders without one must not count as parts of the
      // same body.
      if (a->group != 0 && a->group == b->group) return false;
      if (a->solidStatic && b->solidStatic) return false;
      return Physics::GetLayerCollision(a->layer, b->layer);
    }
  };

  // A tank has a few dozen colliders: pools for 256 contacts and pair algorithms instead of Bullet's 4096
  // keep 4 MB from the resident set; a busier world falls back to allocating more.
  static btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }
  btDefaultCollisionConfiguration config{SmallPools()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  // Keeps pointers to the four members above, so it has to be declared after them: they are built
  // before it and outlive it.
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  Filter filter;
  std::map<uint64_t, std::unique_ptr<Entry>> entries;  // by id: the order of every pass
  std::vector<Ref<Collider>> pending;                  // enabled, joining at the next step

  Impl() {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(btVector3(0, Physics::gravityY, 0));
  }
  // The entries are declared after the world and so are freed before it; taking their objects out
  // here keeps the world from holding freed pointers.
  ~Impl() {
    for (auto& [id, e] : entries) world.removeCollisionObject(e->object.get());
  }

  void Insert(Entry& e) {
    // The pointer must be set before the object is added, because adding it can already run the
    // pair filter, which turns down objects without an entry. With that filter installed, Bullet
    // does not compare the group and mask values passed below.
    e.object->setUserPointer(&e);
    if (auto* rb = btRigidBody::upcast(e.object.get())) {
      world.addRigidBody(rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    } else {
      world.addCollisionObject(e.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }
  }

  // Builds the Bullet side of a collider. Layer, trigger flag, mass and the links to Rigidbodies
  // are read only here, so a later change to them takes effect when the collider is disabled and
  // enabled again. Size, centre and the other body settings are read again at each step.
  void Materialise(Collider* c) {
    auto e = std::make_unique<Entry>();
    e->id = c->id();
    e->collider = c;
    e->ref = c;
    e->kind = c->kind();
    e->layer = std::clamp(c->layer, 0, Physics::kLayerCount - 1);
    e->trigger = c->isTrigger;
    // Only a Rigidbody on the collider's own object makes it a dynamic or kinematic body; one
    // found through the parents merely groups it with its siblings.
    if (Rigidbody* rb = c->attachedRigidbody()) e->body = rb;
    if (Rigidbody* owner = c->GetComponentInParent<Rigidbody>()) e->group = owner->id();
    const Transform& t = c->transform();
    e->key = KeyOf(*c, t.lossyScale());
    e->shape = MakeShape(e->kind, e->key);
    if (Rigidbody* rb = e->body.Get()) {
      btVector3 inertia(0, 0, 0);
      // Bullet treats zero mass as immovable, so the mass gets a small floor.
      const float mass = std::max(rb->mass, 1e-3f);
      e->shape->calculateLocalInertia(mass, inertia);
      auto body = std::make_unique<btRigidBody>(mass, nullptr, e->shape.get(), inertia);
      // Bullet multiplies the friction and restitution of the two sides, so zeros here cancel
      // whatever the other collider has.
      body->setFriction(0);
      body->setRestitution(0);
      body->setDamping(0, 0);
      e->object = std::move(body);
    } else {
      e->object = std::make_unique<btCollisionObject>();
      e->object->setCollisionShape(e->shape.get());
      // Colliders without a body follow their transforms; only solid ones that never move stay static.
      e->solidStatic = !e->trigger && c->gameObject()->GetComponentInParent<Rigidbody>() == nullptr;
      e->object->setCollisionFlags(e->solidStatic ? btCollisionObject::CF_STATIC_OBJECT
                                                  : btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    if (e->trigger)
      e->object->setCollisionFlags(e->object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Bullet puts resting bodies to sleep, and setting a velocity later does not wake them.
    e->object->forceActivationState(DISABLE_DEACTIVATION);
    // The object is placed before Insert so that it enters the broadphase where it really is.
    PushTransform(*e);
    Entry& ref = *e;
    // Moving the unique_ptr leaves the Entry at its address, so the user pointer set by Insert
    // stays valid as the map grows.
    entries[e->id] = std::move(e);
    Insert(ref);
  }

  // Transform (and body settings) into Bullet; a changed size rebuilds the shape.
  void PushTransform(Entry& e) {
    Collider* c = e.collider;
    Transform& t = c->transform();
    Rigidbody* rb = e.body.Get();
    if (rb && rb->hasMove_) {
      if (Finite(rb->movePosition_)) t.SetPosition(rb->movePosition_);
      rb->hasMove_ = false;
    }
    if (rb && rb->hasTurn_) {
      t.SetRotation(rb->moveRotation_);
      rb->hasTurn_ = false;
    }
    const ShapeKey key = KeyOf(*c, t.lossyScale());
    if (!(key == e.key)) {
      // Taking the object out discards the contacts and bounds computed for the old size, and no
      // pair refers to the old shape when it is freed.
      world.removeCollisionObject(e.object.get());
      e.key = key;
      e.shape = MakeShape(e.kind, key);
      e.object->setCollisionShape(e.shape.get());
      Insert(e);
    }
    // The Bullet object sits at the collider's centre, not at the object's origin; PullTransform
    // takes the offset off again.
    const Vector3 p = t.TransformPoint(c->center);
    const Quaternion q = t.rotation();
    if (!Finite(p)) return;  // a broken transform keeps the body where it was
    btTransform bt(Bt(q), Bt(p));
    e.object->setWorldTransform(bt);
    auto* body = btRigidBody::upcast(e.object.get());
    if (!body || !rb) return;
    body->setCenterOfMassTransform(bt);
    // The flag is worked out afresh at each step, so isKinematic can be switched while the
    // collider is registered.
    int flags = body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (rb->isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setCollisionFlags(flags);
    // Adding a body to the world gives it the world's gravity, so the body's own choice has to be
    // written after any Insert.
    body->setGravity(rb->useGravity && !rb->isKinematic ? btVector3(0, Physics::gravityY, 0) : btVector3(0, 0, 0));
    body->setAngularFactor(rb->freezeRotation ? 0.f : 1.f);
    if (rb->isKinematic) {
      body->setLinearVelocity(btVector3(0, 0, 0));
      body->setAngularVelocity(btVector3(0, 0, 0));
    } else {
      body->setLinearVelocity(Finite(rb->velocity_) ? Bt(rb->velocity_) : btVector3(0, 0, 0));
      if (rb->freezeRotation) body->setAngularVelocity(btVector3(0, 0, 0));
    }
  }

  // Moved dynamic bodies back into their transforms.
  void PullTransform(Entry& e) {
    Rigidbody* rb = e.body.Get();
    auto* body = btRigidBody::upcast(e.object.get());
    if (!rb || !body || rb->isKinematic) return;
    const btTransform& bt = body->getCenterOfMassTransform();
    Transform& t = e.collider->transform();
    const Quaternion q = rb->freezeRotation ? t.rotation() : Glm(bt.getRotation());
    if (!rb->freezeRotation) t.SetRotation(q);
    // Undoes the centre offset with the rotation just chosen: an unrotated body at height 5 with
    // centre (0, 1, 0) and scale 2 puts its object at height 3.
    t.SetPosition(Glm(bt.getOrigin()) - q * (e.collider->center * t.lossyScale()));
    rb->velocity_ = Glm(body->getLinearVelocity());
  }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  Time::SetFixedDeltaTime(Physics::kFixedStep);
  if (Scene* s = Scene::instance()) hookId_ = s->AddFixedStepHook([this](float dt) { Step(dt); });
}

PhysicsWorld::~PhysicsWorld() {
  // The hook captured this, so it must not outlive the world.
  if (Scene* s = Scene::instance(); s && hookId_) s->RemoveFixedStepHook(hookId_);
}

PhysicsWorld* PhysicsWorld::Create() {
  GameObject* go = GameObject::Create("PhysicsWorld");
  return go->AddComponent<PhysicsWorld>();
}

size_t PhysicsWorld::colliderCount() const {
  return impl_->entries.size() + impl_->pending.size();
}

// Adding twice has no effect. Because the entry is built at the next step, fields set between
// enabling and that step still count.
void PhysicsWorld::Add(Collider* c) {
  if (impl_->entries.count(c->id())) return;
  for (auto& p : impl_->pending)
    if (p.Get() == c) return;
  impl_->pending.emplace_back(c);
}

// Handles a collider that is still waiting, one that is registered, or neither. Dead references in
// the queue are dropped along the way. Ended contacts are forgotten without an event, since only
// trigger overlaps have an exit.
void PhysicsWorld::Remove(Collider* c) {
  std::erase_if(impl_->pending, [c](const Ref<Collider>& r) { return !r || r.Get() == c; });
  auto it = impl_->entries.find(c->id());
  if (it == impl_->entries.end()) return;
  impl_->world.removeCollisionObject(it->second->object.get());
  const uint64_t id = c->id();
  std::vector<Pair> left;
  for (const Pair& p : overlaps_)
    if (p.first == id || p.second == id) left.push_back(p);
  // The pairs leave the list before any listener runs, so a listener that disables the other
  // collider does not cause the same exits twice.
  std::erase_if(overlaps_, [id](const Pair& p) { return p.first == id || p.second == id; });
  std::erase_if(touching_, [id](const Pair& p) { return p.first == id || p.second == id; });
  // The listeners hear the exits while the entry (and so the collider) is still known.
  Deliver(left, kExit);
  // Erased by key, not through the iterator found earlier, because listeners have run in between
  // and may have changed the map.
  impl_->entries.erase(c->id());
}

// Tells both sides of each pair, lower id first. A pair is skipped when either collider is no
// longer registered.
void PhysicsWorld::Deliver(const std::vector<Pair>& pairs, int what) {
  auto colliderOf = [this](uint64_t id) -> Collider* {
    auto it = impl_->entries.find(id);
    return it == impl_->entries.end() ? nullptr : it->second->ref.Get();
  };
  auto tell = [what](Collider* to, Collider* other) {
    // The listeners are gathered as Refs before the first call, since a callback may add or
    // destroy components and so disturb the list being walked.
    std::vector<Ref<Component>> listeners;
    for (auto& comp : to->gameObject()->components())
      if (dynamic_cast<PhysicsListener*>(comp.get())) listeners.emplace_back(comp.get());
    for (auto& r : listeners) {
      Component* comp = r.Get();
      if (!comp || !comp->isActiveAndEnabled()) continue;
      auto* l = dynamic_cast<PhysicsListener*>(comp);
      CallGuarded([&] {
        if (what == kExit) l->OnTriggerExit(*other);
        if (what == kEnter) l->OnTriggerEnter(*other);
        if (what == kCollide) l->OnCollisionEnter(*other);
      });
    }
  };
  for (const Pair& p : pairs) {
    Collider* a = colliderOf(p.first);
    Collider* b = colliderOf(p.second);
    if (!a || !b) continue;
    tell(a, b);
    // The first side's listener may have removed either collider.
    a = colliderOf(p.first);
    b = colliderOf(p.second);
    if (a && b) tell(b, a);
  }
}

void PhysicsWorld::Step(float dt) {
  Impl& m = *impl_;
  if (!m.pending.empty()) {
    std::vector<Ref<Collider>> joining;
    // The queue is emptied before entries are built, so anything enabled meanwhile waits for the
    // next step.
    joining.swap(m.pending);
    // Sorting by id makes the order of insertion into Bullet repeatable. Dead references count as
    // 0, come first and are skipped below.
    std::sort(joining.begin(), joining.end(),
              [](const Ref<Collider>& a, const Ref<Collider>& b) { return (a ? a->id() : 0) < (b ? b->id() : 0); });
    for (auto& r : joining)
      if (Collider* c = r.Get(); c && c->isActiveAndEnabled() && !m.entries.count(c->id())) m.Materialise(c);
  }
  for (auto& [id, e] : m.entries) m.PushTransform(*e);
  // With zero substeps Bullet advances once by exactly dt, without splitting or interpolating the
  // time.
  m.world.stepSimulation(dt, 0);
  for (auto& [id, e] : m.entries) m.PullTransform(*e);

  std::vector<Pair> overlapping, touching;
  const int manifolds = m.dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* pm = m.dispatcher.getManifoldByIndexInternal(i);
    auto* a = static_cast<Impl::Entry*>(pm->getBody0()->getUserPointer());
    auto* b = static_cast<Impl::Entry*>(pm->getBody1()->getUserPointer());
    if (!a || !b) continue;
    const bool report = a->trigger || b->trigger;
    // Overlap means penetration; a solid contact counts from the moment the shapes touch.
    const float limit = report ? 0.f : 1e-3f;
    // A manifold can exist while the shapes are only near each other, so the distances decide;
    // they are negative on penetration. A gap of 0.0005 counts as a solid contact but not as a
    // trigger overlap.
    bool hit = false;
    for (int j = 0; j < pm->getNumContacts() && !hit; ++j) hit = pm->getContactPoint(j).getDistance() <= limit;
    if (!hit) continue;
    // Putting the lower id first gives a pair one form, whichever body Bullet names first. The
    // sorting below is what set_difference requires, and removing duplicates keeps one event per
    // pair.
    const Pair p = a->id < b->id ? Pair{a->id, b->id} : Pair{b->id, a->id};
    (report ? overlapping : touching).push_back(p);
  }
  std::sort(overlapping.begin(), overlapping.end());
  overlapping.erase(std::unique(overlapping.begin(), overlapping.end()), overlapping.end());
  std::sort(touching.begin(), touching.end());
  touching.erase(std::unique(touching.begin(), touching.end()), touching.end());

  std::vector<Pair> exits, enters, collisions;
  // If (1,2) and (1,3) were held and (1,3) and (2,3) are found now, (1,2) exits, (2,3) enters and
  // (1,3) is silent.
  std::set_difference(overlaps_.begin(), overlaps_.end(), overlapping.begin(), overlapping.end(),
                      std::back_inserter(exits));
  std::set_difference(overlapping.begin(), overlapping.end(), overlaps_.begin(), overlaps_.end(),
                      std::back_inserter(enters));
  std::set_difference(touching.begin(), touching.end(), touching_.begin(), touching_.end(),
                      std::back_inserter(collisions));
  // The new state is stored before any event goes out, so a Remove called by a listener edits the
  // current lists and the next step compares against them.
  overlaps_ = std::move(overlapping);
  touching_ = std::move(touching);
  Deliver(exits, kExit);
  Deliver(enters, kEnter);
  Deliver(collisions, kCollide);
}

// Reading clips, controllers, rigs and builds from JSON. Every fault names its source and the
// place in it, and the whole file is refused: half a controller would misbehave quietly.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

#include "platform/animation.h"

namespace qv {
namespace {

using nlohmann::json;

struct Fault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& what) { throw Fault(what); }

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

json parse(std::string_view text) {
  try {
    return json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    fail(std::string("not JSON: ") + e.what());
  }
}

float number(const json& j, std::string_view where) {
  if (!j.is_number()) fail(std::string(where) + " must be a number");
  return j.get<float>();
}

float numberOr(const json& obj, const char* key, float def) {
  auto it = obj.find(key);
  return it == obj.end() ? def : number(*it, key);
}

bool boolOr(const json& obj, const char* key, bool def) {
  auto it = obj.find(key);
  if (it == obj.end()) return def;
  if (!it->is_boolean()) fail(std::string(key) + " must be true or false");
  return it->get<bool>();
}

std::string textOr(const json& obj, const char* key, std::string def = {}) {
  auto it = obj.find(key);
  if (it == obj.end()) return def;
  if (!it->is_string()) fail(std::string(key) + " must be a text");
  return it->get<std::string>();
}

const json& member(const json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end()) fail(std::string("missing \"") + key + "\"");
  return *it;
}

Vec3 vec3(const json& j, std::string_view where) {
  if (!j.is_array() || j.size() != 3) fail(std::string(where) + " must be [x, y, z]");
  return {number(j[0], where), number(j[1], where), number(j[2], where)};
}

/// [x, y, z] Euler degrees (z, then x, then y) or [x, y, z, w] a quaternion.
Quat rotation(const json& j, std::string_view where) {
  if (j.is_array() && j.size() == 4)
    return Quat{number(j[0], where), number(j[1], where), number(j[2], where), number(j[3], where)}.normalized();
  Vec3 e = vec3(j, where);
  return Quat::euler(e.x, e.y, e.z);
}

float normalizedTime(const json& obj, std::string_view where) {
  float t = number(member(obj, "t"), where);
  if (t < 0 || t > 1) fail(std::string(where) + ": t must lie in 0..1");
  return t;
}

Interpolation interpolation(const std::string& name) {
  if (name == "step") return Interpolation::Step;
  if (name == "linear") return Interpolation::Linear;
  if (name == "smooth") return Interpolation::Smooth;
  fail("unknown interpolation \"" + name + "\" (step, linear or smooth)");
}

template <class Key>
void insertKey(std::vector<Key>& keys, Key key) {
  auto it = std::lower_bound(keys.begin(), keys.end(), key.time, [](const Key& k, float t) { return k.time < t; });
  if (it != keys.end() && it->time == key.time)
    *it = key;  // a later pose at the same time wins
  else
    keys.insert(it, key);
}

// ---------------------------------------------------------------------------------------------
// Clips

std::shared_ptr<AnimationClip> readClip(const json& j) {
  if (!j.is_object()) fail("a clip must be an object");
  auto clip = std::make_shared<AnimationClip>();
  clip->name = textOr(j, "name");
  if (clip->name.empty()) fail("missing \"name\"");
  clip->length = number(member(j, "length"), "length");
  if (!(clip->length > 0)) fail("length must be above 0");
  clip->loop = boolOr(j, "loop", false);
  Interpolation mode = interpolation(textOr(j, "interpolation", "linear"));
  std::map<std::string, Interpolation, std::less<>> boneModes;
  if (auto it = j.find("boneInterpolation"); it != j.end()) {
    if (!it->is_object()) fail("boneInterpolation must map bones to modes");
    for (auto& [bone, m] : it->items()) {
      if (!m.is_string()) fail("boneInterpolation." + bone + " must be a text");
      boneModes[bone] = interpolation(m.get<std::string>());
    }
  }
  auto trackOf = [&](const std::string& bone) -> BoneTrack& {
    for (auto& t : clip->tracks)
      if (t.bone == bone) return t;
    BoneTrack t;
    t.bone = bone;
    auto m = boneModes.find(bone);
    t.interpolation = m == boneModes.end() ? mode : m->second;
    clip->tracks.push_back(std::move(t));
    return clip->tracks.back();
  };
  if (auto it = j.find("poses"); it != j.end()) {
    if (!it->is_array()) fail("poses must be a list");
    for (size_t i = 0; i < it->size(); ++i) {
      const json& pose = (*it)[i];
      std::string where = "poses[" + std::to_string(i) + "]";
      if (!pose.is_object()) fail(where + " must be an object");
      float t = normalizedTime(pose, where);
      auto channel = [&](const char* key, auto add) {
        auto c = pose.find(key);
        if (c == pose.end()) return;
        if (!c->is_object()) fail(where + "." + key + " must map bones to values");
        for (auto& [bone, value] : c->items()) add(trackOf(bone), value, where + "." + key + "." + bone);
      };
      channel("rot", [&](BoneTrack& tr, const json& v, const std::string& w) {
        insertKey(tr.rotations, RotationKey{t, rotation(v, w)});
      });
      channel("pos", [&](BoneTrack& tr, const json& v, const std::string& w) {
        insertKey(tr.positions, VectorKey{t, vec3(v, w)});
      });
      channel("scale", [&](BoneTrack& tr, const json& v, const std::string& w) {
        insertKey(tr.scales, VectorKey{t, vec3(v, w)});
      });
    }
  }
  for (auto& [bone, m] : boneModes)
    if (!clip->track(bone)) fail("boneInterpolation names \"" + bone + "\", which no pose moves");
  if (auto it = j.find("events"); it != j.end()) {
    if (!it->is_array()) fail("events must be a list");
    for (size_t i = 0; i < it->size(); ++i) {
      const json& e = (*it)[i];
      std::string where = "events[" + std::to_string(i) + "]";
      if (!e.is_object()) fail(where + " must be an object");
      AnimationEvent ev;
      ev.time = normalizedTime(e, where);
      ev.function = textOr(e, "function");
      if (ev.function.empty()) fail(where + ": missing \"function\"");
      bool hasText = e.contains("text"), hasNumber = e.contains("number");
      if (hasText && hasNumber) fail(where + ": an event takes a text or a number, not both");
      if (hasText) ev.argument = textOr(e, "text");
      if (hasNumber) ev.argument = number(e["number"], where + ".number");
      clip->events.push_back(std::move(ev));
    }
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  }
  if (auto it = j.find("rootMotion"); it != j.end()) {
    if (!it->is_array()) fail("rootMotion must be a list");
    for (size_t i = 0; i < it->size(); ++i) {
      std::string where = "rootMotion[" + std::to_string(i) + "]";
      const json& k = (*it)[i];
      if (!k.is_object()) fail(where + " must be an object");
      insertKey(clip->rootMotion, VectorKey{normalizedTime(k, where), vec3(member(k, "pos"), where)});
    }
  }
  return clip;
}

// ---------------------------------------------------------------------------------------------
// Controllers

AnimatorParameterType parameterType(const std::string& t) {
  if (t == "trigger") return AnimatorParameterType::Trigger;
  if (t == "bool") return AnimatorParameterType::Bool;
  if (t == "float") return AnimatorParameterType::Float;
  if (t == "int") return AnimatorParameterType::Int;
  fail("unknown parameter type \"" + t + "\" (trigger, bool, float or int)");
}

ConditionMode conditionMode(const std::string& m) {
  static const std::pair<const char*, ConditionMode> modes[] = {
      {"If", ConditionMode::If},         {"IfNot", ConditionMode::IfNot},   {"Triggered", ConditionMode::Triggered},
      {"Greater", ConditionMode::Greater}, {"Less", ConditionMode::Less},   {"Equals", ConditionMode::Equals},
      {"NotEqual", ConditionMode::NotEqual}};
  for (auto& [name, mode] : modes)
    if (m == name) return mode;
  fail("unknown condition mode \"" + m + "\"");
}

/// "Name" (If), "!Name" (IfNot), "Name > 0.1", "Name < 0.1", "Name == 2", "Name != 2", or
/// {"parameter": ..., "mode": ..., "threshold": ...}.
AnimatorCondition condition(const json& j, const AnimatorController& c, const std::string& where) {
  std::string name;
  AnimatorCondition out;
  if (j.is_string()) {
    std::istringstream words(j.get<std::string>());
    std::string op, value, extra;
    words >> name >> op >> value >> extra;
    if (!extra.empty() || (op.empty() != value.empty())) fail(where + ": cannot read \"" + j.get<std::string>() + "\"");
    if (op.empty()) {
      out.mode = ConditionMode::If;
      if (!name.empty() && name[0] == '!') {
        out.mode = ConditionMode::IfNot;
        name.erase(0, 1);
      }
    } else {
      if (op == ">") out.mode = ConditionMode::Greater;
      else if (op == "<") out.mode = ConditionMode::Less;
      else if (op == "==") out.mode = ConditionMode::Equals;
      else if (op == "!=") out.mode = ConditionMode::NotEqual;
      else fail(where + ": unknown comparison \"" + op + "\"");
      try {
        size_t used = 0;
        out.threshold = std::stof(value, &used);
        if (used != value.size()) throw std::invalid_argument(value);
      } catch (const std::exception&) {
        fail(where + ": \"" + value + "\" is not a number");
      }
    }
  } else if (j.is_object()) {
    name = textOr(j, "parameter");
    out.mode = conditionMode(textOr(j, "mode", "If"));
    out.threshold = numberOr(j, "threshold", 0);
  } else {
    fail(where + " must be a text or an object");
  }
  out.parameter = c.findParameter(name);
  if (out.parameter < 0) fail(where + ": no parameter \"" + name + "\"");
  bool boolLike = c.parameters[static_cast<size_t>(out.parameter)].type == AnimatorParameterType::Bool ||
                  c.parameters[static_cast<size_t>(out.parameter)].type == AnimatorParameterType::Trigger;
  bool testsTruth = out.mode == ConditionMode::If || out.mode == ConditionMode::IfNot ||
                    out.mode == ConditionMode::Triggered;
  if (boolLike != testsTruth) fail(where + ": the mode does not fit the parameter \"" + name + "\"");
  return out;
}

std::shared_ptr<AnimatorController> readController(const json& j, const ClipLookup& clips, std::string_view source) {
  if (!j.is_object()) fail("a controller must be an object");
  auto c = std::make_shared<AnimatorController>();
  c->name = textOr(j, "name");
  if (c->name.empty()) fail("missing \"name\"");

  std::set<std::string, std::less<>> names;
  if (auto it = j.find("parameters"); it != j.end()) {
    for (size_t i = 0; i < it->size(); ++i) {
      const json& p = (*it)[i];
      AnimatorParameter param;
      param.name = textOr(p, "name");
      if (param.name.empty()) fail("parameters[" + std::to_string(i) + "]: missing \"name\"");
      if (!names.insert(param.name).second) fail("parameter \"" + param.name + "\" is declared twice");
      param.type = parameterType(textOr(p, "type"));
      if (auto d = p.find("default"); d != p.end()) {
        if (d->is_boolean() && param.type == AnimatorParameterType::Bool) param.defaultBool = d->get<bool>();
        else if (d->is_number() && param.type == AnimatorParameterType::Float) param.defaultFloat = d->get<float>();
        else if (d->is_number_integer() && param.type == AnimatorParameterType::Int) param.defaultInt = d->get<int>();
        else fail("parameter \"" + param.name + "\": the default does not fit the type");
      }
      c->parameters.push_back(std::move(param));
    }
  }
  c->finish();

  const json& states = member(j, "states");
  if (!states.is_array() || states.empty()) fail("states must be a non-empty list");
  for (size_t i = 0; i < states.size(); ++i) {
    const json& s = states[i];
    AnimatorState st;
    st.name = textOr(s, "name");
    std::string where = "state \"" + st.name + "\"";
    if (st.name.empty()) fail("states[" + std::to_string(i) + "]: missing \"name\"");
    if (st.name == "Any") fail("\"Any\" names the any-state and cannot name a state");
    if (c->findState(st.name) >= 0) fail(where + " is declared twice");
    std::string clipName = textOr(s, "clip");
    if (!clipName.empty()) {
      st.clip = clips ? clips(clipName) : nullptr;
      if (!st.clip) logWarning(std::string(source) + ": " + where + " has no clip \"" + clipName + "\"; it stays empty");
    }
    st.loop = boolOr(s, "loop", st.clip && st.clip->loop);
    st.speed = numberOr(s, "speed", 1);
    st.final = boolOr(s, "final", false);
    if (auto sp = textOr(s, "speedParameter"); !sp.empty()) {
      st.speedParameter = c->findParameter(sp);
      if (st.speedParameter < 0) fail(where + ": no parameter \"" + sp + "\"");
      auto type = c->parameters[static_cast<size_t>(st.speedParameter)].type;
      if (type != AnimatorParameterType::Float && type != AnimatorParameterType::Int)
        fail(where + ": the speed parameter must be a number");
    }
    if (auto tags = s.find("tags"); tags != s.end())
      for (const auto& t : *tags) {
        if (!t.is_string()) fail(where + ": tags must be texts");
        st.tags.push_back(t.get<std::string>());
      }
    c->states.push_back(std::move(st));
    c->finish();
  }
  if (auto d = textOr(j, "defaultState"); !d.empty()) {
    c->defaultState = c->findState(d);
    if (c->defaultState < 0) fail("no default state \"" + d + "\"");
  }

  auto stateIndex = [&](const json& v, const std::string& where) {
    if (!v.is_string()) fail(where + " must name a state");
    std::string n = v.get<std::string>();
    if (n == "Any") return AnimatorTransition::kAnyState;
    int s = c->findState(n);
    if (s < 0) fail(where + ": no state \"" + n + "\"");
    return s;
  };
  if (auto it = j.find("transitions"); it != j.end()) {
    for (size_t i = 0; i < it->size(); ++i) {
      const json& t = (*it)[i];
      std::string where = "transitions[" + std::to_string(i) + "]";
      AnimatorTransition tr;
      tr.to = stateIndex(member(t, "to"), where + ".to");
      if (tr.to == AnimatorTransition::kAnyState) fail(where + ": a transition cannot lead to Any");
      if (auto conds = t.find("conditions"); conds != t.end())
        for (size_t k = 0; k < conds->size(); ++k)
          tr.conditions.push_back(condition((*conds)[k], *c, where + ".conditions[" + std::to_string(k) + "]"));
      if (auto e = t.find("exitTime"); e != t.end()) {
        tr.hasExitTime = true;
        tr.exitTime = number(*e, where + ".exitTime");
      }
      tr.duration = std::max(0.0f, numberOr(t, "duration", 0));
      tr.offset = numberOr(t, "offset", 0);
      tr.canTransitionToSelf = boolOr(t, "canTransitionToSelf", false);
      if (!tr.hasExitTime && tr.conditions.empty()) fail(where + " needs conditions or an exit time");
      const json& from = member(t, "from");
      std::vector<const json*> sources;
      if (from.is_array())
        for (const auto& f : from) sources.push_back(&f);
      else
        sources.push_back(&from);
      for (const json* f : sources) {
        tr.from = stateIndex(*f, where + ".from");
        c->transitions.push_back(tr);
      }
    }
  }
  c->finish();
  return c;
}

// ---------------------------------------------------------------------------------------------
// Rigs and builds

std::shared_ptr<Rig> readRig(const json& j) {
  if (!j.is_object()) fail("a rig must be an object");
  auto rig = std::make_shared<Rig>();
  rig->name = textOr(j, "name");
  rig->facingYaw = numberOr(j, "facingYaw", 0);
  if (auto g = j.find("ground"); g != j.end()) {
    rig->groundBone = textOr(*g, "bone");
    rig->groundClearance = numberOr(*g, "clearance", 0);
  }
  const json& bones = member(j, "bones");
  if (!bones.is_array() || bones.empty()) fail("bones must be a non-empty list");
  for (size_t i = 0; i < bones.size(); ++i) {
    const json& b = bones[i];
    RigBone bone;
    bone.name = textOr(b, "name");
    std::string where = "bone \"" + bone.name + "\"";
    if (bone.name.empty()) fail("bones[" + std::to_string(i) + "]: missing \"name\"");
    if (rig->findBone(bone.name) >= 0) fail(where + " is declared twice");
    bone.parent = textOr(b, "parent");
    if (i == 0 && !bone.parent.empty()) fail(where + ": the first bone is the root and has no parent");
    if (i > 0 && rig->findBone(bone.parent) < 0) fail(where + ": its parent must come before it");
    bone.offset = vec3(member(b, "offset"), where + ".offset");
    bone.tip = vec3(member(b, "tip"), where + ".tip");
    bone.radius = number(member(b, "radius"), where + ".radius");
    if (auto s = b.find("offsetScale"); s != b.end()) {
      if (!s->is_array() || s->size() != 3) fail(where + ".offsetScale must name three proportions");
      for (size_t k = 0; k < 3; ++k) bone.offsetScale[k] = (*s)[k].is_string() ? (*s)[k].get<std::string>() : "";
    }
    bone.tipScale = textOr(b, "tipScale");
    bone.radiusScale = textOr(b, "radiusScale");
    rig->bones.push_back(std::move(bone));
  }
  if (!rig->groundBone.empty() && rig->findBone(rig->groundBone) < 0) fail("no ground bone \"" + rig->groundBone + "\"");
  return rig;
}

RigBuild readBuild(const json& j) {
  if (!j.is_object()) fail("a build must be an object");
  RigBuild b;
  b.name = textOr(j, "name");
  if (b.name.empty()) fail("missing \"name\"");
  b.height = numberOr(j, "height", 1);
  if (!(b.height > 0)) fail("height must be above 0");
  if (auto p = j.find("proportions"); p != j.end()) {
    if (!p->is_object()) fail("proportions must map names to factors");
    for (auto& [key, v] : p->items()) {
      float f = number(v, key);
      if (!(f > 0)) fail("proportion \"" + key + "\" must be above 0");
      b.proportions[key] = f;
    }
  }
  return b;
}

template <class Fn>
auto guarded(std::string_view source, Fn fn) -> decltype(fn()) {
  try {
    return fn();
  } catch (const Fault& f) {
    logError(std::string(source) + ": " + f.what());
  } catch (const json::exception& e) {
    logError(std::string(source) + ": " + e.what());
  }
  return {};
}

template <class Fn>
auto fromFile(const std::string& path, Fn fn) -> decltype(fn(std::string_view{})) {
  auto text = readFile(path);
  if (!text) {
    logError("Cannot read " + path);
    return {};
  }
  return fn(*text);
}

std::vector<std::filesystem::path> filesEnding(const std::string& folder, std::string_view ending, bool recursive) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  auto take = [&](const std::filesystem::directory_entry& e) {
    std::string n = e.path().filename().string();
    if (e.is_regular_file() && n.size() > ending.size() && n.compare(n.size() - ending.size(), ending.size(), ending) == 0)
      out.push_back(e.path());
  };
  if (recursive)
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec)) take(e);
  else
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) take(e);
  if (ec) logError("Cannot list " + folder + ": " + ec.message());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

ClipLookup clipsIn(const Resources& resources) {
  return [&resources](std::string_view name) -> std::shared_ptr<const AnimationClip> {
    return resources.find<AnimationClip>(name);
  };
}

std::shared_ptr<AnimationClip> parseAnimationClip(std::string_view text, std::string_view source) {
  return guarded(source, [&] { return readClip(parse(text)); });
}

std::shared_ptr<AnimationClip> loadAnimationClip(const std::string& path) {
  return fromFile(path, [&](std::string_view text) { return parseAnimationClip(text, path); });
}

std::shared_ptr<AnimatorController> parseAnimatorController(std::string_view text, const ClipLookup& clips,
                                                            std::string_view source) {
  return guarded(source, [&] { return readController(parse(text), clips, source); });
}

std::shared_ptr<AnimatorController> loadAnimatorController(const std::string& path, const ClipLookup& clips) {
  return fromFile(path, [&](std::string_view text) { return parseAnimatorController(text, clips, path); });
}

int loadAnimationFolder(Resources& resources, const std::string& folder) {
  int loaded = 0;
  for (const auto& path : filesEnding(folder, ".clip.json", true))
    if (auto clip = loadAnimationClip(path.string())) {
      resources.add<AnimationClip>(clip->name, clip);
      ++loaded;
    }
  for (const auto& path : filesEnding(folder, ".controller.json", true))
    if (auto c = loadAnimatorController(path.string(), clipsIn(resources))) {
      resources.add<AnimatorController>(c->name, c);
      ++loaded;
    }
  return loaded;
}

std::shared_ptr<Rig> parseRig(std::string_view text, std::string_view source) {
  return guarded(source, [&] { return readRig(parse(text)); });
}

std::shared_ptr<Rig> loadRig(const std::string& path) {
  return fromFile(path, [&](std::string_view text) { return parseRig(text, path); });
}

std::optional<RigBuild> parseRigBuild(std::string_view text, std::string_view source) {
  return guarded(source, [&] { return std::optional<RigBuild>(readBuild(parse(text))); });
}

std::optional<RigBuild> loadRigBuild(const std::string& path) {
  return fromFile(path, [&](std::string_view text) { return parseRigBuild(text, path); });
}

std::map<std::string, RigBuild, std::less<>> loadRigBuilds(const std::string& folder) {
  std::map<std::string, RigBuild, std::less<>> out;
  for (const auto& path : filesEnding(folder, ".json", false))
    if (auto b = loadRigBuild(path.string())) {
      std::string name = b->name;
      if (!out.emplace(name, std::move(*b)).second) logError(path.string() + ": a second build named " + name);
    }
  return out;
}

std::shared_ptr<const FighterAnimation> FighterAnimation::load(Engine& engine, const std::string& contentDir) {
  if (auto loaded = engine.resources().find<FighterAnimation>("FighterAnimation")) return loaded;
  auto content = std::make_shared<FighterAnimation>();
  content->rig = loadRig(contentDir + "/rig/skeleton.json");
  content->builds = loadRigBuilds(contentDir + "/rig/builds");
  loadAnimationFolder(engine.resources(), contentDir + "/animation");
  content->controller = engine.resources().find<AnimatorController>("Fighter");
  if (!content->rig || content->builds.empty() || !content->controller) {
    logError("The fighter animation content in " + contentDir + " is incomplete");
    return nullptr;
  }
  engine.resources().add("FighterAnimation", content);
  return content;
}

}  // namespace qv

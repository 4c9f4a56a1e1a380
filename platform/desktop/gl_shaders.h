// The GLSL sources (version 330 core) of the 3D renderer's programs: lit meshes, blob shadows,
// particles, and the full-screen pass after the 3D view (edge smoothing and a faint vignette).
#pragma once

namespace qv::gl_shaders {

/// Meshes: one colour or a gradient to a top colour, lit by the sun and the two ambients, hazy
/// in the distance when lit.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
/// Blob shadows: a soft dark disc on the ground.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
/// Particles: glowing billboards with a hot centre.
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
/// The pass after the 3D view: FXAA and the vignette, on a full-screen triangle.
extern const char* const kPostVertex;
extern const char* const kPostFragment;

}  // namespace qv::gl_shaders

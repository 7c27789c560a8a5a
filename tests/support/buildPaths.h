// Paths of this build and of the source tree that tests, test programs and
// benchmarks read, as constants of a file CMake generates per target
// (cmake/LanthornBuildPaths.cmake) rather than as -D values, which would tie
// every object to the folder of the checkout and defeat ccache across clones.
// A target that is given a path reads it through the macro of the same name
// (LANTHORN_SHADER_PAK, ...), defined only where the path is given.
#pragma once

namespace lanthorn::build_paths {
// tests/data and tbx/tests/data in the source tree.
extern const char* const lanthorn_test_data_dir;
extern const char* const tbx_test_data_dir;
// The engine's shader pak and built-in effects of this build.
extern const char* const lanthorn_shader_pak;
extern const char* const lanthorn_default_effects;
extern const char* const lanthorn_gauss_effects;
// The global-illumination baker's effects of this build.
extern const char* const lanthorn_gi_baker_effects;
// The terrain builder's effects, written beside the editor.
extern const char* const lanthorn_terrain_effects;
// The built editor and its folder.
extern const char* const lanthorn_executable;
extern const char* const lanthorn_program_dir;
// CMake and the source tree's cmake/ folder.
extern const char* const lanthorn_cmake_command;
extern const char* const lanthorn_cmake_modules;
// The build's engine folder (the curve editor's tool pictures).
extern const char* const lanthorn_engine_folder;
// The engine tests' programs and source folders.
extern const char* const lanthorn_converter_stand_in;
extern const char* const lanthorn_glsl_test_data;
extern const char* const lanthorn_engine_dir;
extern const char* const lanthorn_gl_trace_program;
extern const char* const lanthorn_gl_resource_trace_program;
extern const char* const lanthorn_gl_draw_trace_program;
extern const char* const lanthorn_gl_particle_trace_program;
extern const char* const lanthorn_gl_render_target_trace_program;
// The samples folder and its common content.
extern const char* const lanthorn_samples_dir;
extern const char* const lanthorn_sample_content;
// The start-up benchmark's first-frame probe.
extern const char* const lanthorn_first_frame_probe;
// The level-open benchmark's frame probe and headless round-trip program.
extern const char* const lanthorn_frame_log_probe;
extern const char* const lanthorn_level_roundtrip;
// The fuzz targets' findings folder.
extern const char* const lanthorn_fuzz_findings;
}  // namespace lanthorn::build_paths

#ifndef HIDE_GLSL_DEFINES
// These defines are needed to build GLSL ES shaders with GLSL compilers
#ifndef lowp
#define lowp
#endif
#ifndef mediump
#define mediump
#endif
#ifndef highp
#define highp
#endif
#ifndef precision
#define precision
#endif
#if defined(GL_ARB_draw_instanced)
#    extension GL_ARB_draw_instanced: enable
#    define gl_InstanceID gl_InstanceIDARB
#elif defined(GL_EXT_draw_instanced)
#    extension GL_EXT_draw_instanced: enable
#    define gl_InstanceID gl_InstanceIDEXT
#endif
#if defined(GL_EXT_gpu_shader4)
#    extension GL_EXT_gpu_shader4: enable
#endif
#endif //HIDE_GLSL_DEFINES
#define CONFIGURED 1
#define TEXTURE0

#define ORVANE_ALPHA_FUNC(a, ref) a <= ref
#define ORVANE_ALPHA_REF_UNIFORM uniform lowp float AlphaRef;
#define ORVANE_ALPHA_TEST_ENABLED 1
#ifndef ORVANE_ALPHA_REF
#    define ORVANE_ALPHA_REF AlphaRef
#endif
#define ORVANE_ALPHA_TEST(inAlpha) if(ORVANE_ALPHA_FUNC(inAlpha, ORVANE_ALPHA_REF)) discard;
ORVANE_ALPHA_REF_UNIFORM
void main()
{
    ORVANE_ALPHA_TEST(0.5)
}

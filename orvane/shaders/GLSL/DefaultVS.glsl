// The vertex stage of the engine's built-in effects. Options: VERTEX_COLOR,
// TEXTURE0, TEXTURE1 (texture coordinates passed on), CUBE_MAP (the
// direction of the vertex for a cube map), ON_FAR (drawn on the far plane),
// LIGHTMAP (the second set passed on for the lightmap), TERRAIN (the four
// layer sets of a terrain tile passed on).
attribute highp vec4 Vertex;
uniform highp mat4 WorldViewProjectionMatrix;

#ifdef VERTEX_COLOR
attribute lowp vec4 Color;
varying lowp vec4 vColor;
#endif
#ifdef TEXTURE0
attribute mediump vec2 TexCoord0;
varying mediump vec2 vTexCoord0;
#endif
#if defined(TEXTURE1) || defined(LIGHTMAP)
attribute mediump vec2 TexCoord1;
varying mediump vec2 vTexCoord1;
#endif
#ifdef CUBE_MAP
varying mediump vec3 vDirection;
#endif
#ifdef TERRAIN
attribute mediump vec2 TexCoord0;
attribute mediump vec2 TexCoord1;
attribute mediump vec2 TexCoord2;
attribute mediump vec2 TexCoord3;
varying mediump vec2 vLayer0;
varying mediump vec2 vLayer1;
varying mediump vec2 vLayer2;
varying mediump vec2 vLayer3;
#endif

void main()
{
    gl_Position = WorldViewProjectionMatrix * Vertex;
#ifdef ON_FAR
    gl_Position.z = gl_Position.w;
#endif
#ifdef VERTEX_COLOR
    vColor = Color;
#endif
#ifdef TEXTURE0
    vTexCoord0 = TexCoord0;
#endif
#if defined(TEXTURE1) || defined(LIGHTMAP)
    vTexCoord1 = TexCoord1;
#endif
#ifdef CUBE_MAP
    vDirection = Vertex.xyz;
#endif
#ifdef TERRAIN
    vLayer0 = TexCoord0;
    vLayer1 = TexCoord1;
    vLayer2 = TexCoord2;
    vLayer3 = TexCoord3;
#endif
}

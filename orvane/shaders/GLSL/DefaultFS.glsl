// The fragment stage of the engine's built-in effects. Options: VERTEX_COLOR,
// MATERIAL_COLOR, TEXTURE0, TEXTURE1, CUBE_MAP, TEXTURE_ALPHA (the texture
// gives only the alpha), COLOR_FILTER (the material colour filters the
// result), ADDITIVE (colour weighted by alpha for additive blending),
// LIGHTMAP (the lightmap on the second UV set, under the editor's display
// switches), TERRAIN (four layer maps, each laid over the ones below it by
// its own alpha), GI_BLEND (the global-illumination baker's blend from the
// older lighting texture to the newer one, on the first UV set).
#ifdef GL_ES
precision mediump float;
#endif

ORVANE_ALPHA_REF_UNIFORM

#ifdef VERTEX_COLOR
varying lowp vec4 vColor;
#endif
#if defined(MATERIAL_COLOR) || defined(COLOR_FILTER)
uniform lowp vec4 DiffuseColor;
#endif
#ifdef TEXTURE0
ORVANE_UNIFORM_PROPERTIES(DiffuseMap, (semantic=texture, texcoord=TexCoord0))
uniform lowp sampler2D DiffuseMap;
// Where the diffuse map lies in the texture it is sampled from: scale in xy,
// offset in zw; (1, 1, 0, 0) unless it is a region of an atlas.
uniform highp vec4 DiffuseMap_texscaleoffset;
varying mediump vec2 vTexCoord0;
#endif
#ifdef TEXTURE1
ORVANE_UNIFORM_PROPERTIES(DetailMap, (semantic=texture, texcoord=TexCoord1))
uniform lowp sampler2D DetailMap;
#endif
#if defined(TEXTURE1) || defined(LIGHTMAP)
varying mediump vec2 vTexCoord1;
#endif
#ifdef LIGHTMAP
ORVANE_UNIFORM_PROPERTIES(LightMapSampler, (semantic=texture, texcoord=TexCoord1))
uniform lowp sampler2D LightMapSampler;
// The material's region of its lightmap page: scale in xy, offset in zw.
uniform highp vec4 LightmapScaleOffset;
// The editor's display switches: the lightmap multiplied in (1) or not (0),
// shown alone (1), and its brightness.
uniform int EDITOR_UseLightmap;
uniform int EDITOR_ShowLightmapOnly;
uniform mediump float EDITOR_LightMapIntensity;
#endif
#ifdef CUBE_MAP
ORVANE_UNIFORM_PROPERTIES(EnvironmentMap, (semantic=texture))
uniform lowp samplerCube EnvironmentMap;
varying mediump vec3 vDirection;
#endif
#ifdef TERRAIN
ORVANE_UNIFORM_PROPERTIES(LayerMap0, (semantic=texture, texcoord=TexCoord0))
uniform lowp sampler2D LayerMap0;
ORVANE_UNIFORM_PROPERTIES(LayerMap1, (semantic=texture, texcoord=TexCoord1))
uniform lowp sampler2D LayerMap1;
ORVANE_UNIFORM_PROPERTIES(LayerMap2, (semantic=texture, texcoord=TexCoord2))
uniform lowp sampler2D LayerMap2;
ORVANE_UNIFORM_PROPERTIES(LayerMap3, (semantic=texture, texcoord=TexCoord3))
uniform lowp sampler2D LayerMap3;
varying mediump vec2 vLayer0;
varying mediump vec2 vLayer1;
varying mediump vec2 vLayer2;
varying mediump vec2 vLayer3;
#endif
#ifdef GI_BLEND
ORVANE_UNIFORM_PROPERTIES(TextureA, (semantic=texture, texcoord=TexCoord0))
uniform lowp sampler2D TextureA;
ORVANE_UNIFORM_PROPERTIES(TextureB, (semantic=texture, texcoord=TexCoord0))
uniform lowp sampler2D TextureB;
// 0 gives the older lighting, 1 the newer.
uniform mediump float InterpolationFactor;
#  ifndef TEXTURE0
varying mediump vec2 vTexCoord0;
#  endif
#endif

void main()
{
    lowp vec4 color = vec4(1.0);
#ifdef TERRAIN
    // A tile's layers from the bottom up; an empty layer is a transparent
    // texture and leaves what is below it.
    lowp vec4 ground = texture2D(LayerMap0, vLayer0);
    lowp vec4 layer = texture2D(LayerMap1, vLayer1);
    ground.rgb = mix(ground.rgb, layer.rgb, layer.a);
    ground.a = max(ground.a, layer.a);
    layer = texture2D(LayerMap2, vLayer2);
    ground.rgb = mix(ground.rgb, layer.rgb, layer.a);
    ground.a = max(ground.a, layer.a);
    layer = texture2D(LayerMap3, vLayer3);
    ground.rgb = mix(ground.rgb, layer.rgb, layer.a);
    color = vec4(ground.rgb, 1.0);
#endif
#ifdef VERTEX_COLOR
    color *= vColor;
#endif
#ifdef GI_BLEND
    color *= mix(texture2D(TextureA, vTexCoord0), texture2D(TextureB, vTexCoord0), InterpolationFactor);
#endif
#ifdef MATERIAL_COLOR
    color *= DiffuseColor;
#endif
#ifdef TEXTURE0
    lowp vec4 texel = texture2D(DiffuseMap, vTexCoord0 * DiffuseMap_texscaleoffset.xy + DiffuseMap_texscaleoffset.zw);
#  ifdef TEXTURE_ALPHA
    color.a *= texel.a;
#  else
    color *= texel;
#  endif
#endif
#ifdef TEXTURE1
    color *= texture2D(DetailMap, vTexCoord1);
#endif
#ifdef CUBE_MAP
    color *= textureCube(EnvironmentMap, vDirection);
#endif
#ifdef COLOR_FILTER
    color *= DiffuseColor;
#endif
#ifdef LIGHTMAP
    if (EDITOR_UseLightmap != 0 || EDITOR_ShowLightmapOnly != 0) {
        mediump vec2 lightmapCoord = vTexCoord1 * LightmapScaleOffset.xy + LightmapScaleOffset.zw;
        mediump vec3 light = texture2D(LightMapSampler, lightmapCoord).rgb * EDITOR_LightMapIntensity;
        if (EDITOR_ShowLightmapOnly != 0)
            color.rgb = light;
        else
            color.rgb *= light;
    }
#endif
#ifdef ADDITIVE
    color.rgb *= color.a;
#endif
    ORVANE_ALPHA_TEST(color.a)
    gl_FragColor = color;
}

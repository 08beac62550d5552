/*{
	"DESCRIPTION": "The picture swells on every beat and settles back before the next one.",
	"CREDIT": "morux",
	"ISFVSN": "2",
	"CATEGORIES": ["Geometry Adjustment", "morux beat"],
	"INPUTS": [
		{"NAME": "inputImage", "TYPE": "image"},
		{"NAME": "beatPhase", "TYPE": "float", "DEFAULT": 0.0},
		{"NAME": "depth", "TYPE": "float", "MIN": 0.0, "MAX": 0.5, "DEFAULT": 0.18, "LABEL": "Pulse depth"},
		{"NAME": "glow", "TYPE": "float", "MIN": 0.0, "MAX": 1.0, "DEFAULT": 0.4, "LABEL": "Glow"}
	]
}*/

void main() {
	// A sharp attack at the beat, an exponential release through it.
	float kick = exp(-6.0 * beatPhase);
	vec2 centred = isf_FragNormCoord - 0.5;
	vec2 uv = centred / (1.0 + depth * kick) + 0.5;
	vec4 c = IMG_NORM_PIXEL(inputImage, clamp(uv, 0.0, 1.0));
	float vignette = 1.0 - dot(centred, centred) * 1.2;
	gl_FragColor = vec4(c.rgb * vignette + glow * kick * c.rgb, 1.0);
}

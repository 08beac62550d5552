/*{
	"DESCRIPTION": "A transition from the track's picture to the feedback picture: a soft diagonal wipe, its edge glowing on the beat.",
	"CREDIT": "morux",
	"ISFVSN": "2",
	"CATEGORIES": ["Transition", "morux beat"],
	"INPUTS": [
		{"NAME": "startImage", "TYPE": "image"},
		{"NAME": "endImage", "TYPE": "image"},
		{"NAME": "progress", "TYPE": "float", "MIN": 0.0, "MAX": 1.0, "DEFAULT": 0.5, "LABEL": "Progress"},
		{"NAME": "beatPhase", "TYPE": "float"},
		{"NAME": "softness", "TYPE": "float", "MIN": 0.0, "MAX": 0.3, "DEFAULT": 0.08, "LABEL": "Softness"}
	]
}*/

void main() {
	vec2 uv = isf_FragNormCoord;
	float edge = (uv.x + uv.y) * 0.5;
	float m = smoothstep(progress - softness, progress + softness, edge);
	vec4 a = IMG_NORM_PIXEL(startImage, uv);
	vec4 b = IMG_NORM_PIXEL(endImage, uv);
	float glow = (1.0 - smoothstep(0.0, softness + 0.01, abs(edge - progress))) * exp(-4.0 * beatPhase);
	gl_FragColor = vec4(mix(b.rgb, a.rgb, m) + glow * vec3(1.0, 0.7, 0.3), 1.0);
}

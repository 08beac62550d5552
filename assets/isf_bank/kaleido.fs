/*{
	"DESCRIPTION": "A kaleidoscope of the picture that turns once per tempo cycle.",
	"CREDIT": "morux",
	"ISFVSN": "2",
	"CATEGORIES": ["Geometry Adjustment", "morux beat"],
	"INPUTS": [
		{"NAME": "inputImage", "TYPE": "image"},
		{"NAME": "cyclePhase", "TYPE": "float"},
		{"NAME": "beatPhase", "TYPE": "float"},
		{"NAME": "segments", "TYPE": "long", "VALUES": [3, 4, 6, 8, 12], "LABELS": ["3", "4", "6", "8", "12"], "DEFAULT": 6, "LABEL": "Segments"},
		{"NAME": "centre", "TYPE": "point2D", "MIN": [0.0, 0.0], "MAX": [1.0, 1.0], "DEFAULT": [0.5, 0.5], "LABEL": "Centre"}
	]
}*/

const float TAU = 6.2831853;

void main() {
	vec2 p = isf_FragNormCoord - centre;
	p.x *= RENDERSIZE.x / RENDERSIZE.y;
	float r = length(p);
	float a = atan(p.y, p.x) + cyclePhase * TAU;
	float wedge = TAU / float(segments);
	a = mod(a, wedge);
	a = min(a, wedge - a);
	float breathe = 1.0 - 0.08 * exp(-5.0 * beatPhase);
	// The wedge's source drifts round the picture through the cycle.
	vec2 source = 0.5 + 0.22 * vec2(cos(cyclePhase * TAU), sin(cyclePhase * TAU)) - 0.3;
	vec2 uv = vec2(cos(a), sin(a)) * r * breathe + source;
	vec2 folded = abs(mod(uv, 2.0) - 1.0);
	folded = 1.0 - abs(1.0 - folded);
	gl_FragColor = vec4(IMG_NORM_PIXEL(inputImage, clamp(folded, 0.0, 1.0)).rgb, 1.0);
}

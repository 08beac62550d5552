/*{
	"DESCRIPTION": "Red, green and blue slide apart on the beat and snap back together.",
	"CREDIT": "morux",
	"ISFVSN": "2",
	"CATEGORIES": ["Stylize", "morux beat"],
	"INPUTS": [
		{"NAME": "inputImage", "TYPE": "image"},
		{"NAME": "beatPhase", "TYPE": "float"},
		{"NAME": "spread", "TYPE": "float", "MIN": 0.0, "MAX": 0.08, "DEFAULT": 0.03, "LABEL": "Spread"},
		{"NAME": "angle", "TYPE": "float", "MIN": 0.0, "MAX": 6.2832, "DEFAULT": 0.0, "LABEL": "Angle"}
	]
}*/

void main() {
	float amount = spread * (1.0 - smoothstep(0.0, 0.6, beatPhase));
	vec2 dir = vec2(cos(angle + TIME * 0.3), sin(angle + TIME * 0.3)) * amount;
	vec2 uv = isf_FragNormCoord;
	float r = IMG_NORM_PIXEL(inputImage, clamp(uv + dir, 0.0, 1.0)).r;
	vec4 g = IMG_NORM_PIXEL(inputImage, uv);
	float b = IMG_NORM_PIXEL(inputImage, clamp(uv - dir, 0.0, 1.0)).b;
	gl_FragColor = vec4(r, g.g, b, 1.0);
}

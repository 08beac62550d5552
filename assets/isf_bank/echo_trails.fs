/*{
	"DESCRIPTION": "Feedback trails that zoom and turn, kicked outward on each beat.",
	"CREDIT": "morux",
	"ISFVSN": "2",
	"CATEGORIES": ["Feedback", "morux beat"],
	"INPUTS": [
		{"NAME": "inputImage", "TYPE": "image"},
		{"NAME": "beatPhase", "TYPE": "float"},
		{"NAME": "decay", "TYPE": "float", "MIN": 0.5, "MAX": 0.99, "DEFAULT": 0.9, "LABEL": "Trail length"},
		{"NAME": "twist", "TYPE": "float", "MIN": -0.05, "MAX": 0.05, "DEFAULT": 0.01, "LABEL": "Twist"},
		{"NAME": "clearTrails", "TYPE": "event", "LABEL": "Clear"}
	],
	"PASSES": [
		{"TARGET": "trails", "PERSISTENT": true, "FLOAT": true},
		{}
	]
}*/

void main() {
	vec4 fresh = IMG_THIS_NORM_PIXEL(inputImage);
	if (PASSINDEX == 0) {
		float zoom = 1.0 + 0.02 + 0.06 * exp(-8.0 * beatPhase);
		vec2 p = isf_FragNormCoord - 0.5;
		float s = sin(twist), c = cos(twist);
		p = mat2(c, -s, s, c) * p / zoom + 0.5;
		vec4 old = IMG_NORM_PIXEL(trails, p);
		if (clearTrails || FRAMEINDEX == 0) old = vec4(0.0);
		gl_FragColor = max(fresh * 0.35, old * decay);
	} else {
		vec4 t = IMG_THIS_NORM_PIXEL(trails);
		gl_FragColor = vec4(max(fresh.rgb * 0.6, t.rgb), 1.0);
	}
}

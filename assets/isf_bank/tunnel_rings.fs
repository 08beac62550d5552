/*{
	"DESCRIPTION": "A tunnel of rings generator; a new ring is born on each beat.",
	"CREDIT": "morux",
	"ISFVSN": "2",
	"CATEGORIES": ["Generator", "morux beat"],
	"INPUTS": [
		{"NAME": "beatPhase", "TYPE": "float"},
		{"NAME": "cyclePhase", "TYPE": "float"},
		{"NAME": "ringColour", "TYPE": "color", "DEFAULT": [0.2, 0.8, 1.0, 1.0], "LABEL": "Ring colour"},
		{"NAME": "centre", "TYPE": "point2D", "DEFAULT": [0.0, 0.0], "LABEL": "Centre"},
		{"NAME": "thickness", "TYPE": "float", "MIN": 0.02, "MAX": 0.4, "DEFAULT": 0.12, "LABEL": "Thickness"}
	]
}*/

void main() {
	// centre is in pixels (0..RENDERSIZE); the default (0, 0) means the middle.
	vec2 middle = (centre == vec2(0.0)) ? RENDERSIZE * 0.5 : centre;
	vec2 p = (gl_FragCoord.xy - middle) / RENDERSIZE.y;
	float r = length(p) + 0.0001;
	float depth = 0.25 / r + beatPhase;
	float ring = abs(fract(depth) - 0.5);
	float band = 1.0 - smoothstep(thickness * 0.5, thickness, ring);
	float a = atan(p.y, p.x) / 6.2831853 + cyclePhase;
	vec3 col = ringColour.rgb * band * (0.6 + 0.4 * sin(a * 12.0 + depth * 3.0));
	float fog = smoothstep(0.0, 0.35, r);
	gl_FragColor = vec4(col * fog + vec3(0.02, 0.0, 0.05), 1.0);
}

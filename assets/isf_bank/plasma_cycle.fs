/*{
	"DESCRIPTION": "A plasma generator whose colours step round on every beat.",
	"CREDIT": "morux",
	"ISFVSN": "2",
	"CATEGORIES": ["Generator", "morux beat"],
	"INPUTS": [
		{"NAME": "beatPhase", "TYPE": "float"},
		{"NAME": "cyclePhase", "TYPE": "float"},
		{"NAME": "scale", "TYPE": "float", "MIN": 1.0, "MAX": 12.0, "DEFAULT": 4.0, "LABEL": "Scale"},
		{"NAME": "speed", "TYPE": "float", "MIN": 0.0, "MAX": 2.0, "DEFAULT": 0.5, "LABEL": "Speed"},
		{"NAME": "tint", "TYPE": "color", "DEFAULT": [0.9, 0.4, 1.0, 1.0], "LABEL": "Tint"}
	]
}*/

void main() {
	vec2 p = (isf_FragNormCoord - 0.5) * scale;
	p.x *= RENDERSIZE.x / RENDERSIZE.y;
	float t = TIME * speed;
	float v = sin(p.x + t) + sin(p.y * 1.3 - t) + sin(length(p) * 2.0 - t * 1.7) + sin(p.x * p.y * 0.5 + t);
	float hue = v * 0.25 + cyclePhase;
	vec3 col = 0.5 + 0.5 * cos(6.2831853 * (hue + vec3(0.0, 0.33, 0.67)));
	float flash = 1.0 + 0.5 * exp(-7.0 * beatPhase);
	gl_FragColor = vec4(col * tint.rgb * flash, 1.0);
}

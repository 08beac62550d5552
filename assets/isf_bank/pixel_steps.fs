/*{
	"DESCRIPTION": "Pixelates the picture in blocks that coarsen on the beat and sharpen through it.",
	"CREDIT": "morux",
	"ISFVSN": "2",
	"CATEGORIES": ["Stylize", "morux beat"],
	"INPUTS": [
		{"NAME": "inputImage", "TYPE": "image"},
		{"NAME": "beatPhase", "TYPE": "float"},
		{"NAME": "largest", "TYPE": "float", "MIN": 2.0, "MAX": 64.0, "DEFAULT": 32.0, "LABEL": "Largest block"},
		{"NAME": "rounded", "TYPE": "bool", "DEFAULT": true, "LABEL": "Round dots"}
	],
	"PASSES": [
		{"TARGET": "small", "WIDTH": "max(floor($WIDTH / 4.0), 1.0)", "HEIGHT": "max(floor($HEIGHT / 4.0), 1.0)"},
		{}
	]
}*/

void main() {
	if (PASSINDEX == 0) {
		gl_FragColor = IMG_THIS_NORM_PIXEL(inputImage);
		return;
	}
	float block = max(1.0, floor(mix(largest, 1.0, smoothstep(0.0, 0.8, beatPhase))));
	vec2 cell = floor(gl_FragCoord.xy / block) * block + block * 0.5;
	vec4 c = IMG_NORM_PIXEL(small, cell / RENDERSIZE);
	float edge = 1.0;
	if (rounded && block > 3.0)
		edge = 1.0 - smoothstep(0.42, 0.5, length(gl_FragCoord.xy - cell) / block);
	gl_FragColor = vec4(c.rgb * edge, 1.0);
}

/*{
	"DESCRIPTION": "Flashes a colour over the picture at the start of each beat; a button fires an extra flash.",
	"CREDIT": "morux",
	"ISFVSN": "2",
	"CATEGORIES": ["Color Effect", "morux beat"],
	"INPUTS": [
		{"NAME": "inputImage", "TYPE": "image"},
		{"NAME": "beatPhase", "TYPE": "float"},
		{"NAME": "flashColour", "TYPE": "color", "DEFAULT": [1.0, 0.85, 0.6, 1.0], "LABEL": "Flash"},
		{"NAME": "length", "TYPE": "float", "MIN": 0.02, "MAX": 0.5, "DEFAULT": 0.15, "LABEL": "Flash length"},
		{"NAME": "everyBeat", "TYPE": "bool", "DEFAULT": true, "LABEL": "On every beat"},
		{"NAME": "hit", "TYPE": "event", "LABEL": "Hit"}
	]
}*/

void main() {
	vec4 c = IMG_THIS_PIXEL(inputImage);
	float k = everyBeat ? 1.0 - smoothstep(0.0, length, beatPhase) : 0.0;
	if (hit) k = 1.0;
	float luma = dot(c.rgb, vec3(0.299, 0.587, 0.114));
	vec3 lit = mix(c.rgb, flashColour.rgb * (0.4 + luma), k * flashColour.a);
	gl_FragColor = vec4(lit, 1.0);
}

/*{
	"CREDIT": "morux tests: GLSL 3.30 style, its own output, a long and a colour",
	"ISFVSN": "2",
	"INPUTS": [
		{"NAME": "inputImage", "TYPE": "image"},
		{"NAME": "channel", "TYPE": "long", "VALUES": [0, 1, 2], "LABELS": ["red", "green", "blue"], "DEFAULT": 1},
		{"NAME": "tint", "TYPE": "color", "DEFAULT": [1.0, 1.0, 1.0, 1.0]}
	]
}*/
#version 330
out vec4 fragColour;

void main() {
	vec4 c = texture(inputImage, _inputImage_imgRect.xy + isf_FragNormCoord * _inputImage_imgRect.zw);
	float v = channel == 0 ? c.r : channel == 1 ? c.g : c.b;
	fragColour = vec4(vec3(v), 1.0) * tint;
}

/*{
	"CREDIT": "morux tests: the version 1 names (no ISFVSN, PERSISTENT_BUFFERS, vv_FragNormCoord)",
	"CATEGORIES": ["Test"],
	"INPUTS": [
		{"NAME": "inputImage", "TYPE": "image"},
		{"NAME": "fade", "TYPE": "float", "DEFAULT": 0.5}
	],
	"PERSISTENT_BUFFERS": {"trail": {"WIDTH": "$WIDTH", "HEIGHT": "$HEIGHT"}},
	"PASSES": [{"TARGET": "trail"}, {}]
}*/

void main() {
	vec4 fresh = IMG_NORM_PIXEL(inputImage, vv_FragNormCoord);
	if (PASSINDEX == 0)
		gl_FragColor = mix(fresh, IMG_THIS_PIXEL(trail), fade);
	else
		gl_FragColor = IMG_THIS_PIXEL(trail);
}

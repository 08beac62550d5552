/*{
	"CREDIT": "morux tests: an imported picture, read relative to the file",
	"ISFVSN": "2",
	"INPUTS": [],
	"IMPORTED": {"grain": {"PATH": "grain.png"}}
}*/

void main() {
	gl_FragColor = IMG_NORM_PIXEL(grain, isf_FragNormCoord);
}

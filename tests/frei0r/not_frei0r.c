/* A shared library without frei0r's exports: the frei0r kind must not claim it. */
int not_frei0r_answer(void) { return 42; }

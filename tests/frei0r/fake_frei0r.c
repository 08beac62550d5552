/* A small frei0r filter built in variants, for the load paths a real plug-in
 * does not show: FAKE_VERSION (API version, default 1), FAKE_NO_UPDATE (lacks
 * f0r_update), FAKE_NULL_CONSTRUCT (f0r_construct answers null), FAKE_MIXER
 * (a two-input mixer), FAKE_MANY_PARAMS (more parameters than controllers).
 * Its filter copies the input; its parameters are doubles, colours and a
 * position whose defaults are the values below. */
#include <frei0r.h>
#include <stdlib.h>
#include <string.h>

#ifndef FAKE_VERSION
#define FAKE_VERSION 1
#endif

#ifdef FAKE_MANY_PARAMS
/* 5 doubles, a colour, a string, a position, 3 bools, 2 doubles: 15 controllers
 * for the first 13; then a colour that does not fit (1 controller left) and a
 * double after it, which keep their defaults. */
static const int kTypes[] = {F0R_PARAM_DOUBLE, F0R_PARAM_DOUBLE, F0R_PARAM_DOUBLE, F0R_PARAM_DOUBLE,
                             F0R_PARAM_DOUBLE, F0R_PARAM_COLOR,  F0R_PARAM_STRING, F0R_PARAM_POSITION,
                             F0R_PARAM_BOOL,   F0R_PARAM_BOOL,   F0R_PARAM_BOOL,   F0R_PARAM_DOUBLE,
                             F0R_PARAM_DOUBLE, F0R_PARAM_COLOR,  F0R_PARAM_DOUBLE};
#else
static const int kTypes[] = {F0R_PARAM_DOUBLE, F0R_PARAM_COLOR, F0R_PARAM_POSITION, F0R_PARAM_BOOL, F0R_PARAM_STRING};
#endif
enum { kParams = sizeof kTypes / sizeof kTypes[0] };
static const char *const kNames[] = {"A very long parameter name", "Tint", "Centre", "Flag", "Label", "P5", "P6",
                                     "P7", "P8", "P9", "P10", "P11", "P12", "P13", "P14"};

typedef struct {
    unsigned width, height;
    double numbers[kParams];
    f0r_param_color_t colours[kParams];
    f0r_param_position_t positions[kParams];
    char *label;
} Instance;

int f0r_init(void) { return 1; }
void f0r_deinit(void) {}

void f0r_get_plugin_info(f0r_plugin_info_t *info)
{
    info->name = "fake";
    info->author = "morux tests";
#ifdef FAKE_MIXER
    info->plugin_type = F0R_PLUGIN_TYPE_MIXER2;
#else
    info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
#endif
    info->color_model = F0R_COLOR_MODEL_RGBA8888;
    info->frei0r_version = FAKE_VERSION;
    info->major_version = 0;
    info->minor_version = 1;
    info->num_params = kParams;
    info->explanation = "copies its input";
}

void f0r_get_param_info(f0r_param_info_t *info, int index)
{
    info->name = kNames[index];
    info->type = kTypes[index];
    info->explanation = "";
}

f0r_instance_t f0r_construct(unsigned width, unsigned height)
{
#ifdef FAKE_NULL_CONSTRUCT
    (void)width;
    (void)height;
    return NULL;
#else
    Instance *in = calloc(1, sizeof *in);
    in->width = width;
    in->height = height;
    for (int i = 0; i < kParams; ++i) {
        in->numbers[i] = i == 0 ? 0.25 : 0.5;
        in->colours[i] = (f0r_param_color_t){1.0f, 0.5f, 0.0f};
        in->positions[i] = (f0r_param_position_t){0.25, 0.75};
    }
    in->numbers[3] = 1.0; /* the bool of the short list: on */
    in->label = strdup("default");
    return in;
#endif
}

void f0r_destruct(f0r_instance_t instance)
{
    Instance *in = instance;
    free(in->label);
    free(in);
}

void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int index)
{
    Instance *in = instance;
    switch (kTypes[index]) {
    case F0R_PARAM_COLOR: in->colours[index] = *(f0r_param_color_t *)param; break;
    case F0R_PARAM_POSITION: in->positions[index] = *(f0r_param_position_t *)param; break;
    case F0R_PARAM_STRING:
        free(in->label);
        in->label = strdup(*(char **)param);
        break;
    default: in->numbers[index] = *(double *)param; break;
    }
}

void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int index)
{
    Instance *in = instance;
    switch (kTypes[index]) {
    case F0R_PARAM_COLOR: *(f0r_param_color_t *)param = in->colours[index]; break;
    case F0R_PARAM_POSITION: *(f0r_param_position_t *)param = in->positions[index]; break;
    case F0R_PARAM_STRING: *(char **)param = in->label; break;
    default: *(double *)param = in->numbers[index]; break;
    }
}

#ifndef FAKE_NO_UPDATE
void f0r_update(f0r_instance_t instance, double time, const uint32_t *inframe, uint32_t *outframe)
{
    Instance *in = instance;
    (void)time;
    memcpy(outframe, inframe, (size_t)in->width * in->height * 4u);
}
#endif

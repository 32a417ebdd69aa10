/* The plugin's URI and port indices, as its Turtle description declares them. */
#ifndef VANTOREL_LV2_FILTER_H
#define VANTOREL_LV2_FILTER_H

#define FILTER_URI "urn:vantorel:lv2:filter"

enum FilterPort {
    FilterPortIn = 0,
    FilterPortOut = 1,
    FilterPortType = 2,      /* 0 low-pass, 1 high-pass, 2 band-pass, 3 peaking */
    FilterPortFrequency = 3, /* Hz */
    FilterPortQ = 4,
    FilterPortGain = 5, /* dB, for the peaking type */
    FILTER_PORT_COUNT = 6
};

#endif

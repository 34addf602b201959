// placeholder; replaced by the effect sources

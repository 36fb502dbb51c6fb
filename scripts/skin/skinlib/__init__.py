"""Building blocks of the skin generator: file writers, rasters and drawing helpers."""

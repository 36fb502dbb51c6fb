/*
 * Starts a preset button with zero frequency, empty note and index zero.
 */
#include "app/state/PresetButton.h"

CPresetButton::CPresetButton() : m_dwFrequency(0), m_szNote{}, m_nPresetIndex(0) {}

// The channel-list files: \Windows\Tessaro_<region><1 or 2>.xml, read into and written
// from the channel list manager (g_ChannelManager unless another is given).
#pragma once

#include "channels/ChannelListManager.h"
#include "platform/base/WinTypes.h"

// Files larger than this are not channel lists (a full list of every frequency of the
// widest band is well under 1 MB).
#define CHANNEL_LIST_FILE_LIMIT (64u * 1024u * 1024u)

// 1 when the file was read and the list now holds its channels. 0 when the file is
// missing (list emptied), or cannot be read or does not parse: the list is emptied and the
// file is moved aside to the same name with ".bad" appended, replacing an older one, so
// the next save does not overwrite what may still be recovered.
int LoadChannelList(LPCWSTR pszPath);
int LoadChannelList(CChannelListManager& manager, LPCWSTR pszPath);

// 1 when the list was saved. 0 when it could not be (the old file, if any, is untouched).
// While the file is held (below), the one-argument form writes nothing and gives 1: the
// file already holds the person's list.
int SaveChannelList(LPCWSTR pszPath);
int SaveChannelList(const CChannelListManager& manager, LPCWSTR pszPath);

// For a program that comes up without reading its list (g_ChannelManager stays empty):
// from now until the next LoadChannelList(pszPath), SaveChannelList(pszPath) keeps every
// file as it is instead of writing the empty list over the person's channels.
void HoldChannelListFile();

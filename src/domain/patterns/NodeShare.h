#ifndef VESK_DOMAIN_PATTERNS_NODESHARE_H
#define VESK_DOMAIN_PATTERNS_NODESHARE_H

#include "domain/Node.h"
#include "numerics/ID.h"

// The number of sub-domains that share a node: the entries equal to 1 from
// the second entry of its associated sub-domain list on; 1 when the list is
// shorter or holds none. A force split among sub-domains is divided by it.
inline int subdomainShareCount(const Node& node)
{
    const ID& list = node.associatedSubDomains();
    int count = 0;
    for (int i = 1; i < list.size(); ++i)
        if (list[i] == 1)
            ++count;
    return count > 0 ? count : 1;
}

#endif

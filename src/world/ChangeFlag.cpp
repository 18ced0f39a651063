/*
 * Stores the value first, so a listener that reads the flag sees the new one.
 */
#include "world/ChangeFlag.h"

ChangeFlag& ChangeFlag::operator=(bool value)
{
    m_value = value;
    if (m_listener)
        m_listener(value);
    return *this;
}

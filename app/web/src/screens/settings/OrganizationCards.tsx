// Placeholder until the organisation cards land.
export function AccountOrganizationCard() {
  return null;
}
export function OrganizationDetailCard() {
  return null;
}
export function DangerZoneCard() {
  return null;
}

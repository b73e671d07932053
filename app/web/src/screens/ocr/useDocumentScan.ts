import { useState } from 'react';
import { failureText } from '../../components/failureText';
import { ocrDocument, scanFailure, type ScanResult } from '../../services/ai';
import { openFileDialog } from '../../services/dialog';
import { useAppStore } from '../../store/appStore';
import { fileNameOf } from './scanRules';

const IMAGE_FILTER = { name: 'Gambar', extensions: ['jpg', 'jpeg', 'png', 'webp', 'gif'] };

// The picture the user picks and what the scan read from it; a failure is a
// result of its own, shown in place of the data.
export function useDocumentScan() {
  const organization = useAppStore((s) => s.organization);
  const [processing, setProcessing] = useState(false);
  const [result, setResult] = useState<ScanResult | null>(null);
  const [fileName, setFileName] = useState<string | null>(null);

  const pick = async () => {
    if (!organization) return;
    try {
      const path = await openFileDialog({ filters: [IMAGE_FILTER] });
      if (!path) return;
      setFileName(fileNameOf(path));
      setResult(null);
      setProcessing(true);
      setResult(await ocrDocument(organization.id, path));
    } catch (error) {
      setResult(scanFailure(failureText(error)));
    } finally {
      setProcessing(false);
    }
  };

  return { processing, result, fileName, pick };
}
